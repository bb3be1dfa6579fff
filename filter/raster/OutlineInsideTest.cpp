/*
 * Decides whether points lie inside an outline by pairing up the crossings of its edges with the
 * horizontal line through the point. The constructor copies the edge coordinates and skips null
 * entries, so later changes to the list go unseen. Inside gets a row's crossings from RowAt, which
 * may replace a cached row, and hands them to Test. InsideByWalk reaches Test straight from the
 * list, with nothing cached.
 */
#include "OutlineInsideTest.h"

#include <algorithm>
#include <cmath>

// An edge with lo equal to hi can't satisfy lo < v <= hi, so the divisor is never zero. An edge
// from (0, 0) to (10, 20) at v = 5 gives x = 0 + 5 * 10 / 20 = 2.5.
void CollectEdgeCrossings(const SList<LineSeg*>& edges, double v, bool columns, SPointList& out)
{
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        const LineSeg* e = *pos;
        if (!e) continue;
        const GPoint& a = e->start;
        const GPoint& b = e->end;
        if (!columns) {
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (lo < v && v <= hi) out.AddTail(GPoint(a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y), v, 0, kFullStrength));
        } else {
            const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
            if (lo < v && v <= hi) out.AddTail(GPoint(v, a.y + (v - a.x) * (b.y - a.y) / (b.x - a.x), 0, kFullStrength));
        }
    }
}

OutlineInsideTest::OutlineInsideTest(const SList<LineSeg*>& edges)
{
    m_edges.reserve(edges.GetCount());
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        const LineSeg* e = *pos;
        if (!e) continue;
        m_edges.push_back({e->start.x, e->start.y, e->end.x, e->end.y, std::min(e->start.y, e->end.y),
                           std::max(e->start.y, e->end.y)});
    }
}

bool OutlineInsideTest::Test(const std::vector<double>& xs, bool sorted, double x, bool rightInclusive)
{
    const size_t n = xs.size();
    if (n < 2) return false;
    if (sorted) {
        // The only k with xs[k-1] < x <= xs[k] is the first crossing not below x.
        const size_t k = size_t(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
        // With crossings 2, 5, 8, 11, x = 9 gives k = 3 and is inside, while x = 6 gives k = 2,
        // the gap between two pairs. For x = 5, k is 1 and rightInclusive decides.
        if (k == 0 || k >= n || (k & 1) == 0) return false;
        return rightInclusive || x < xs[k];
    }
    // A binary search needs ordered values, so here each pair is tried in turn; a pair holding a
    // NaN fails its comparison.
    for (size_t k = 1; k < n; k += 2)
        if (xs[k - 1] < x && (rightInclusive ? x <= xs[k] : x < xs[k])) return true;
    return false;
}

OutlineInsideTest::Row& OutlineInsideTest::RowAt(double y)
{
    // The match is exact, so a NaN y finds no row and is computed afresh.
    for (Row& r : m_rows)
        if (r.used && r.y == y) return r;
    // Slots are refilled in turn, so two rows asked alternately both stay cached. A later miss may
    // overwrite the row returned here.
    Row& r = m_rows[m_next];
    m_next ^= 1;
    r.used = true;
    r.y = y;
    // The crossings sorted as the point lists sort them, so that even values that are
    // not numbers stand where the walk would see them.
    SPointList hits;
    for (const Edge& e : m_edges)
        if (e.lo < y && y <= e.hi) hits.AddTail(GPoint(e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1), y, 0, kFullStrength));
    if (hits.GetCount() >= 2) hits.Sort(1, ComparePointX);
    r.xs.clear();
    for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) r.xs.push_back(pos->x);
    r.sorted = true;
    for (size_t i = 0; i < r.xs.size(); ++i)
        if (std::isnan(r.xs[i]) || (i > 0 && r.xs[i - 1] > r.xs[i])) r.sorted = false;
    return r;
}

bool OutlineInsideTest::Inside(double x, double y, bool rightInclusive)
{
    const Row& r = RowAt(y);
    return Test(r.xs, r.sorted, x, rightInclusive);
}

bool OutlineInsideTest::InsideByWalk(const SList<LineSeg*>& edges, double x, double y, bool rightInclusive)
{
    SPointList hits;
    CollectEdgeCrossings(edges, y, false, hits);
    if (hits.GetCount() < 2) return false;
    hits.Sort(1, ComparePointX);
    std::vector<double> xs;
    for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) xs.push_back(pos->x);
    return Test(xs, false, x, rightInclusive);
}
