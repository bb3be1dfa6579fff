#include "CuttingOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

namespace {

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top())
        && std::isfinite(r.bottom());
}

// The window test of the normal grouping for window k: the centre lies left
// of 0.1 + (s - w) / 2 with s = start + k * w. Written so that s - w is not
// formed from two large rounded terms.
bool takenByWindow(const QRectF &b, double start, long long k, double w)
{
    return (b.left() + b.right()) * 0.5 < 0.1 + (start + (double(k) - 1.0) * w) * 0.5;
}

// Normal grouping: window k (s = k * w) takes every record not yet placed
// whose centre lies left of 0.1 + (k - 1) * w / 2. The window of each record
// is computed directly, so far-away pieces cost no empty windows.
std::vector<std::vector<CuttingRecord>> windowStrips(const QVector<CuttingRecord> &records, double start,
                                                   double w)
{
    std::map<long long, std::vector<CuttingRecord>> byWindow;
    std::vector<CuttingRecord> unplaceable;
    const double maxWindow = 1e15;
    for (const CuttingRecord &r : records) {
        const QRectF &b = r.bounds;
        if (!finiteRect(b)) {
            unplaceable.push_back(r);
            continue;
        }
        // Smallest k >= 0 with (left + right - (start + k w) + w) / 2 < 0.1.
        const double t = ((b.left() + b.right() - start + w) * 0.5 - 0.1) / (w * 0.5);
        double k = std::floor(t) + 1.0;
        if (!std::isfinite(k) || k > maxWindow) {
            unplaceable.push_back(r);
            continue;
        }
        if (k < 0.0)
            k = 0.0;
        long long ki = static_cast<long long>(k);
        // Settle the rounding of the division against the exact test.
        while (ki > 0 && takenByWindow(b, start, ki - 1, w))
            --ki;
        for (int guard = 0; guard < 4 && !takenByWindow(b, start, ki, w); ++guard)
            ++ki;
        byWindow[ki].push_back(r);
    }
    std::vector<std::vector<CuttingRecord>> strips;
    strips.reserve(byWindow.size() + 1);
    for (auto &entry : byWindow)
        strips.push_back(std::move(entry.second));
    if (!unplaceable.empty())
        strips.push_back(std::move(unplaceable));
    return strips;
}

bool edgeInside(double x, double left, double right) { return x >= left && x <= right; }

// Negative grouping: strips grown from the piece nearest the previous
// strip's right edge.
std::vector<std::vector<CuttingRecord>> seedStrips(const QVector<CuttingRecord> &records)
{
    const int n = records.size();
    std::vector<char> placed(static_cast<size_t>(n), 0);
    std::vector<std::vector<CuttingRecord>> strips;
    double x0 = 0.0;
    for (;;) {
        int seed = -1;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < n; ++i) {
            if (placed[size_t(i)])
                continue;
            const QRectF &b = records[i].bounds;
            const double v = std::fabs(b.left() - x0) + b.bottom();
            if (std::isfinite(v) && v <= best) {
                best = v;
                seed = i;
            }
        }
        if (seed < 0)
            break;
        std::vector<int> strip{seed};
        placed[size_t(seed)] = 1;
        const QRectF &sb = records[seed].bounds;
        for (int i = 0; i < n; ++i) {
            if (placed[size_t(i)] || !finiteRect(records[i].bounds))
                continue;
            const QRectF &b = records[i].bounds;
            if (b.right() <= sb.right() || overlapsHorizontally(sb, b)) {
                strip.push_back(i);
                placed[size_t(i)] = 1;
            }
        }
        // By hand: QRectF::united skips rectangles of zero size.
        double ul = sb.left(), ur = sb.right(), ut = sb.top(), ub = sb.bottom();
        for (int i : strip) {
            const QRectF &b = records[i].bounds;
            ul = std::min(ul, b.left());
            ur = std::max(ur, b.right());
            ut = std::min(ut, b.top());
            ub = std::max(ub, b.bottom());
        }
        const QRectF u(QPointF(ul, ut), QPointF(ur, ub));
        for (int i = 0; i < n; ++i) {
            if (placed[size_t(i)] || !finiteRect(records[i].bounds))
                continue;
            const QRectF &b = records[i].bounds;
            bool join = u.right() >= b.right() || (b.left() <= u.left() && b.right() >= u.right());
            if (!join && b.width() > 0.0) {
                if (edgeInside(b.left(), u.left(), u.right()))
                    join = (std::min(b.right(), u.right()) - b.left()) >= 0.6 * b.width();
                else if (edgeInside(b.right(), u.left(), u.right()))
                    join = (b.right() - std::max(b.left(), u.left())) >= 0.6 * b.width();
            }
            if (join) {
                strip.push_back(i);
                placed[size_t(i)] = 1;
            }
        }
        std::vector<CuttingRecord> rows;
        rows.reserve(strip.size());
        for (int i : strip)
            rows.push_back(records[i]);
        strips.push_back(std::move(rows));
        // An empty union (zero-size pieces) would not advance; the seed is
        // placed each round, so the loop ends after at most n rounds anyway.
        x0 = u.right();
    }
    std::vector<CuttingRecord> rest;
    for (int i = 0; i < n; ++i)
        if (!placed[size_t(i)])
            rest.push_back(records[i]);
    if (!rest.empty())
        strips.push_back(std::move(rest));
    return strips;
}

} // namespace

bool overlapsHorizontally(const QRectF &r1, const QRectF &r2)
{
    const bool firstWider = (r1.right() - r1.left()) >= (r2.right() - r2.left());
    const QRectF &a = firstWider ? r1 : r2;
    const QRectF &b = firstWider ? r2 : r1;
    const double w = b.right() - b.left();
    const bool leftIn = edgeInside(b.left(), a.left(), a.right());
    const bool rightIn = edgeInside(b.right(), a.left(), a.right());
    if ((leftIn && rightIn) || (edgeInside(a.left(), b.left(), b.right()) && edgeInside(a.right(), b.left(), b.right())))
        return true;
    if (!leftIn && !rightIn)
        return false;
    const double shared = leftIn ? a.right() - b.left() : b.right() - a.left();
    return shared >= 0.5 * w;
}

std::vector<std::vector<CuttingRecord>> buildCuttingStrips(const CuttingRecordSet &set, double start,
                                                         double stripWidth)
{
    // A width of 0 or a non-finite one never lets the windows take every
    // record; the default width keeps the order meaningful.
    if (stripWidth == 0.0 || !std::isfinite(stripWidth))
        stripWidth = kDefaultStripWidth;
    if (!std::isfinite(start))
        start = 0.0;
    if (stripWidth < 0.0)
        return seedStrips(set.records);
    return windowStrips(set.records, start, stripWidth);
}

std::vector<CSVGElement *> orderPiecesForCutting(const CuttingRecordSet &set)
{
    std::vector<CSVGElement *> order;
    order.reserve(static_cast<size_t>(set.records.size()));
    // Records without finite bounds cannot be placed in a strip; they are
    // cut last rather than dropped.
    CuttingRecordSet finite;
    finite.factor = set.factor;
    finite.stripWidth = set.stripWidth;
    std::vector<CSVGElement *> unplaceable;
    std::unordered_set<const CSVGElement *> seen;
    for (const CuttingRecord &r : set.records) {
        if (r.element && !seen.insert(r.element).second)
            continue; // the same piece twice is cut once
        if (finiteRect(r.bounds))
            finite.records.append(r);
        else
            unplaceable.push_back(r.element);
    }
    std::vector<std::vector<CuttingRecord>> strips = buildCuttingStrips(finite, 0.0, finite.stripWidth);
    for (size_t i = 0; i < strips.size(); ++i) {
        std::vector<CuttingRecord> &strip = strips[i];
        if (i % 2 == 0)
            std::stable_sort(strip.begin(), strip.end(), [](const CuttingRecord &a, const CuttingRecord &b) {
                return a.bounds.top() > b.bounds.top();
            });
        else
            std::stable_sort(strip.begin(), strip.end(), [](const CuttingRecord &a, const CuttingRecord &b) {
                return a.bounds.bottom() < b.bounds.bottom();
            });
        for (const CuttingRecord &r : strip)
            order.push_back(r.element);
    }
    order.insert(order.end(), unplaceable.begin(), unplaceable.end());
    return order;
}
