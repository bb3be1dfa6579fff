#include "ArcFitter.h"

#include <algorithm>
#include <cmath>
#include "NumberCast.h"
#include "FilterAngles.h"

namespace drawfilter::platform {

namespace {

struct Pt {
    double x, y;
};

double distToSegment(const Pt& p, const Pt& a, const Pt& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool lineFits(const std::vector<Pt>& p, std::size_t i, std::size_t j, double tol)
{
    for (std::size_t k = i + 1; k < j; ++k)
        if (distToSegment(p[k], p[i], p[j]) > tol)
            return false;
    return true;
}

// Whether the segment ab and the arc of the circle (cx, cy, r) between the angles
// t0 <= t1 (counted from 'start' in the arc's direction, as the caller measures
// them) stay within tol of each other: the segment's nearest approach to the
// centre must not fall inside the circle by more than tol, and samples of the arc,
// spaced so that no arc point is farther than half a step from one, must lie
// within tol of the segment.
bool chordHugsArc(const Pt& a, const Pt& b, double cx, double cy, double r, double t0, double t1,
                  double tol, double start, double dir)
{
    const Pt c{cx, cy};
    if (r - distToSegment(c, a, b) > tol)
        return false;
    const double span = (t1 - t0) * r;
    const int64_t steps = std::clamp<int64_t>(ClampedCast<int64_t>(std::ceil(span / (tol / 4.0))), 1, 256);
    const double halfStep = span / double(steps) / 2.0;
    if (halfStep >= tol)
        return false;
    for (int64_t s = 0; s <= steps; ++s) {
        const double ang = start + dir * (t0 + (t1 - t0) * double(s) / double(steps));
        const Pt q{cx + r * std::cos(ang), cy + r * std::sin(ang)};
        if (distToSegment(q, a, b) + halfStep > tol)
            return false;
    }
    return true;
}

// Circle through p[i], p[mid], p[j]; every point between must lie within tol of the
// circle and progress monotonically along the arc from p[i] to p[j], and every
// segment between them must stay within tol of its part of the arc.
bool arcFits(const std::vector<Pt>& p, std::size_t i, std::size_t j, double tol,
             ArcFitter::Element* out)
{
    if (j < i + 2)
        return false;
    const Pt a = p[i], c = p[j];
    // A run that comes back to its start is a full circle: take the circle through
    // the start and the points at a third and two thirds of the run.
    const bool full = std::hypot(c.x - a.x, c.y - a.y) < 1e-9;
    if (full && j < i + 3)
        return false;
    const Pt b = full ? p[i + (j - i) / 3] : p[(i + j) / 2];
    const Pt e = full ? p[i + 2 * (j - i) / 3] : c;
    const double d = 2.0 * (a.x * (b.y - e.y) + b.x * (e.y - a.y) + e.x * (a.y - b.y));
    const double span = std::max(std::hypot(e.x - a.x, e.y - a.y), std::hypot(b.x - a.x, b.y - a.y));
    if (std::fabs(d) < 1e-12 || span < 1e-12)
        return false;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, e2 = e.x * e.x + e.y * e.y;
    const double cx = (a2 * (b.y - e.y) + b2 * (e.y - a.y) + e2 * (a.y - b.y)) / d;
    const double cy = (a2 * (e.x - b.x) + b2 * (a.x - e.x) + e2 * (b.x - a.x)) / d;
    const double r = std::hypot(a.x - cx, a.y - cy);
    // Nearly straight runs are the line's business.
    if (!std::isfinite(r) || r > 1e6 * span)
        return false;
    const double dir = d > 0 ? 1.0 : -1.0;  // counter-clockwise when a, b, e turn left
    const double start = std::atan2(a.y - cy, a.x - cx);
    auto along = [&](const Pt& q) {
        double t = dir * (std::atan2(q.y - cy, q.x - cx) - start);
        while (t < 0)
            t += 2 * kPi;
        while (t >= 2 * kPi)
            t -= 2 * kPi;
        return t;
    };
    const double total = full ? 2 * kPi : along(c);
    // Allow a point to fall back by what the tolerance permits.
    const double slack = std::min(tol / r, kPi / 8);
    double last = 0.0;
    double prevT = 0.0;
    for (std::size_t k = i + 1; k <= j; ++k) {
        double t = total;
        if (k < j) {
            if (std::fabs(std::hypot(p[k].x - cx, p[k].y - cy) - r) > tol)
                return false;
            t = along(p[k]);
            if (t > 2 * kPi - slack && last < kPi)
                t -= 2 * kPi;  // just behind the start
            if (t < last - slack || t > total + slack)
                return false;
        }
        // Between the two points the polyline and the arc must stay together, not
        // only at the points: a sparse square fits a circle at its corners.
        const double t0 = std::clamp(std::min(prevT, t), 0.0, total);
        const double t1 = std::clamp(std::max(prevT, t), 0.0, total);
        if (!chordHugsArc(p[k - 1], p[k], cx, cy, r, t0, t1, tol, start, dir))
            return false;
        last = std::max(last, t);
        prevT = t;
    }
    if (out) {
        out->isArc = true;
        out->x0 = a.x;
        out->y0 = a.y;
        out->x1 = c.x;
        out->y1 = c.y;
        out->cx = cx;
        out->cy = cy;
        out->radius = r;
        out->sweep = dir * total;
    }
    return true;
}

// The largest j in (i, n) for which fits(i, j) holds, searching by doubling and then
// bisection; fits(i, lo) must hold.
template <typename F>
std::size_t longestRun(std::size_t i, std::size_t lo, std::size_t n, F fits)
{
    std::size_t good = lo;
    std::size_t step = 1;
    std::size_t bad = n;  // exclusive bound
    for (;;) {
        const std::size_t probe = good + step;
        if (probe >= n) {
            break;
        }
        if (fits(i, probe)) {
            good = probe;
            step *= 2;
        } else {
            bad = probe;
            break;
        }
    }
    // Bisect between good and bad.
    std::size_t l = good, h = std::min(bad, n);
    while (h - l > 1) {
        const std::size_t mid = l + (h - l) / 2;
        if (fits(i, mid))
            l = mid;
        else
            h = mid;
    }
    return l;
}

}  // namespace

int16_t ArcFitter::Fit_AdvancedParam(double fitError, double fitLenError)
{
    m_fitError = (std::isfinite(fitError) && fitError > 0) ? fitError : 0.1;
    m_fitLenError = (std::isfinite(fitLenError) && fitLenError > 0) ? fitLenError : 0.003;
    return Ok;
}

int16_t ArcFitter::Fit_Adjust(int32_t, const double* x, const double* y, const double*, int64_t n,
                              double tolerance, int16_t, double, double, int16_t* flag,
                              int64_t* count)
{
    m_elements.clear();
    m_result.clear();
    m_haveResult = false;
    if (!x || !y || !flag || !count || n < 2 || !std::isfinite(tolerance) || tolerance <= 0)
        return BadArgument;

    // Dropping near duplicates moves a point by at most this much; the element
    // tolerance leaves room for it and for the flattening of the arcs.
    const double dedupe = std::min(m_fitLenError, tolerance / 4.0);
    const double sagitta = std::min(m_fitError, tolerance / 4.0);
    const double elemTol = tolerance - sagitta - dedupe;

    std::vector<Pt> pts;
    pts.reserve(std::size_t(n));
    std::vector<int64_t> origin;  // input index of each kept point
    for (int64_t k = 0; k < n; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return BadArgument;
        const Pt p{x[k], y[k]};
        // Near duplicates go, but the last input point always stays.
        if (!pts.empty() && k != n - 1 && std::hypot(p.x - pts.back().x, p.y - pts.back().y) < dedupe)
            continue;
        pts.push_back(p);
        origin.push_back(k);
    }

    m_result.push_back(pts[0].x);
    m_result.push_back(pts[0].y);
    const std::size_t np = pts.size();
    std::size_t i = 0;
    while (i + 1 < np) {
        const std::size_t lineEnd =
            longestRun(i, i + 1, np, [&](std::size_t a, std::size_t b) { return lineFits(pts, a, b, elemTol); });
        std::size_t arcEnd = i;
        if (i + 2 < np && arcFits(pts, i, i + 2, elemTol, nullptr))
            arcEnd = longestRun(i, i + 2, np,
                                [&](std::size_t a, std::size_t b) { return arcFits(pts, a, b, elemTol, nullptr); });
        Element e;
        if (arcEnd > lineEnd && arcFits(pts, i, arcEnd, elemTol, &e)) {
            e.firstIndex = origin[i];
            e.lastIndex = origin[arcEnd];
            // Flatten with chords whose sagitta stays within the allowance.
            const double ratio = std::clamp(1.0 - sagitta / e.radius, -1.0, 1.0);
            const double maxStep = std::max(2.0 * std::acos(ratio), 1e-4);
            const int64_t steps = std::clamp<int64_t>(ClampedCast<int64_t>(std::ceil(std::fabs(e.sweep) / maxStep)), 1, 100000);
            const double a0 = std::atan2(e.y0 - e.cy, e.x0 - e.cx);
            for (int64_t s = 1; s < steps; ++s) {
                const double a = a0 + e.sweep * double(s) / double(steps);
                m_result.push_back(e.cx + e.radius * std::cos(a));
                m_result.push_back(e.cy + e.radius * std::sin(a));
            }
            m_result.push_back(e.x1);
            m_result.push_back(e.y1);
            i = arcEnd;
        } else {
            e.isArc = false;
            e.x0 = pts[i].x;
            e.y0 = pts[i].y;
            e.x1 = pts[lineEnd].x;
            e.y1 = pts[lineEnd].y;
            e.firstIndex = origin[i];
            e.lastIndex = origin[lineEnd];
            m_result.push_back(e.x1);
            m_result.push_back(e.y1);
            i = lineEnd;
        }
        m_elements.push_back(e);
    }
    m_haveResult = true;
    *flag = 1;
    *count = int64_t(m_result.size() / 2);
    return Ok;
}

int16_t ArcFitter::GetFitResult(double* buffer, int64_t capacity, int32_t) const
{
    if (!m_haveResult)
        return NoResult;
    if (!buffer)
        return BadArgument;
    const int64_t count = int64_t(m_result.size() / 2);
    if (capacity < count * 3)
        return BufferTooSmall;
    for (int64_t k = 0; k < count; ++k) {
        buffer[3 * k] = m_result[std::size_t(2 * k)];
        buffer[3 * k + 1] = m_result[std::size_t(2 * k + 1)];
        buffer[3 * k + 2] = 0.0;
    }
    return Ok;
}

}  // namespace drawfilter::platform
