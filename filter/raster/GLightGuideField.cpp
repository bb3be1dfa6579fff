#include <limits>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <deque>

#include "DotStrokes.h"
#include "GLightGuide.h"
#include "EdgeSpanCount.h"
#include "HatchSweep.h"
#include "OutlineInsideTest.h"
#include "WalkBounds.h"
#include "filter/core/GGroup.h"
#include "filter/core/SOwnedList.h"
#include "filter/platform/DrawContext.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using drawfilter::platform::Brush;
using drawfilter::platform::Pen;
using drawfilter::platform::PenStyle;
using hatchsweep::kMaxPoints;

using dotstroke::Advances;

double GLightGuide::CurveValue(int axis, int which, double position) const
{
    int i;
    double fallback;
    if (axis == 0) {
        i = which == 0 ? CurveSizeX : CurveSizeY;
        fallback = 1000;
    } else if (axis == 1) {
        i = which == 0 ? CurveIntervalX : CurveIntervalY;
        fallback = 2000;
    } else {
        i = which == 0 ? CurveSize : which == 1 ? CurveBlank : CurveInterval;
        fallback = which == 0 || which == 1 ? 1000 : 2000;
    }
    const std::vector<double>& xs = m_curveX[i];
    const std::vector<double>& ys = m_curveY[i];
    const size_t n = xs.size();
    if (n < 2) return fallback;
    size_t k = n;   // first point of the first pair with x[k] <= position < x[k + 1]
    if (m_curveRising[i]) {
        // Rising x: that pair is the one just before the first x beyond the position.
        const size_t ub = size_t(std::upper_bound(xs.begin(), xs.end(), position) - xs.begin());
        if (ub >= 1 && ub < n) k = ub - 1;
    } else {
        for (size_t j = 0; j + 1 < n; ++j)
            if (xs[j] <= position && position < xs[j + 1]) {
                k = j;
                break;
            }
    }
    if (k >= n) return fallback;
    return ys[k] + (ys[k + 1] - ys[k]) * (position - xs[k]) / (xs[k + 1] - xs[k]);
}

uint64_t GLightGuide::CurveWork(int i) const
{
    return m_curveRising[i] ? 0 : m_curveX[i].size();
}

double GLightGuide::AreaFactor(double dx, double dy) const
{
    const bool right = dx >= 0, upper = dy >= 0;
    const double c = area_c / 100.0;
    const double h = (right ? area_rc : area_lc) / 100.0;
    const double v = (upper ? area_uc : area_dc) / 100.0;
    const double k = (upper ? (right ? area_ru : area_lu) : (right ? area_rd : area_ld)) / 100.0;
    const double fx = 2 * std::fabs(dx) / width, fy = 2 * std::fabs(dy) / height;
    const double mid = c + (h - c) * fx;
    const double edge = v + (k - v) * fx;
    return mid + (edge - mid) * fy;
}

bool GLightGuide::CurveRange(int i, double fallback, double reach, double& lo, double& hi) const
{
    // A value interpolates between two neighbouring points of the curve, or is the
    // fallback off the curve (a rising curve that spans -reach..reach has no "off").
    // Only the stretches of the curve that positions within reach can meet count: a value far
    // outside the plate must not stand for the spacing inside it.
    const std::vector<double>& xs = m_curveX[i];
    const std::vector<double>& ys = m_curveY[i];
    const bool spans = m_curveRising[i] && xs.size() >= 2 && xs.front() <= -reach && xs.back() > reach;
    // Off the curve the value is the fallback, unless the curve covers every position.
    lo = spans ? std::numeric_limits<double>::infinity() : fallback;
    hi = spans ? -std::numeric_limits<double>::infinity() : fallback;
    if (!(reach >= 0)) return false;
    for (size_t j = 0; j + 1 < xs.size(); ++j) {
        const double x0 = xs[j], x1 = xs[j + 1], y0 = ys[j], y1 = ys[j + 1];
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
        if (!(x0 < x1) || x0 > reach || x1 <= -reach) continue;
        // The value is linear over the stretch: its extremes lie at the ends within reach.
        for (double x : {std::max(x0, -reach), std::min(x1, reach)}) {
            const double y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    return std::isfinite(lo) && std::isfinite(hi);
}

namespace {
// Positions below this keep a step of kMinStep clear of rounding.
constexpr double kFarPosition = 1e12;
// Least count of positions 0, s, 2 s, ... up to reach when every step is at most s.
double PositionsWithin(double reach, double s) { return reach >= 0 ? std::floor(reach / s) + 1 : 0; }
// Least and greatest product of a value in aLo..aHi and one in bLo..bHi.
void ProductRange(double aLo, double aHi, double bLo, double bHi, double& lo, double& hi)
{
    const double p[4] = {aLo * bLo, aLo * bHi, aHi * bLo, aHi * bHi};
    lo = *std::min_element(p, p + 4);
    hi = *std::max_element(p, p + 4);
}
} // namespace

void GLightGuide::AreaFactorRange(double fxHi, double fyLo, double fyHi, bool upper, bool lower, double& lo,
                                  double& hi) const
{
    // The factor is bilinear in fx and fy within a quadrant: its extremes lie at the corners.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    const double c = area_c / 100.0;
    for (int q = 0; q < 4; ++q) {
        const bool right = q & 1, up = q & 2;
        if (up ? !upper : !lower) continue;
        const double h = (right ? area_rc : area_lc) / 100.0;
        const double v = (up ? area_uc : area_dc) / 100.0;
        const double k = (up ? (right ? area_ru : area_lu) : (right ? area_rd : area_ld)) / 100.0;
        for (double fx : {0.0, fxHi})
            for (double fy : {fyLo, fyHi}) {
                const double mid = c + (h - c) * fx, edge = v + (k - v) * fx;
                const double f = mid + (edge - mid) * fy;
                lo = std::min(lo, f);
                hi = std::max(hi, f);
            }
    }
}

bool GLightGuide::GradedDotRange(const SizeRange& sx, const SizeRange& sy, double fyLo, double fyHi, bool upper,
                                 bool lower, double& lo, double& hi) const
{
    double aLo, aHi;
    if (!(width > 0)) return false;
    AreaFactorRange(2 * sx.reach / width, fyLo, fyHi, upper, lower, aLo, aHi);
    ProductRange(aLo, aHi, (sx.lo + sy.lo) / 2, (sx.hi + sy.hi) / 2, lo, hi);
    return std::isfinite(lo) && std::isfinite(hi);
}

bool GLightGuide::SizeXRange(double reach, SizeRange& sx) const
{
    sx.reach = reach;
    return CurveRange(CurveSizeX, 1000, reach, sx.lo, sx.hi);
}

bool GLightGuide::GradedWalkReach(double& reach, double& dotLo, double& dotHi) const
{
    // A half row walks on while its next position x holds |x| <= width / 2 - d / 2 for the
    // dot before it: a dot of negative size carries the walk past the plate's side. Every
    // position walked lies within width / 2 - dotLo / 2, the least dot over that stretch.
    if (!(width > 0 && height >= 0) || !std::isfinite(width)) return false;
    SizeRange sx, sy;
    if (!CurveRange(CurveSizeY, 1000, std::min(height / 2, kFarPosition), sy.lo, sy.hi)) return false;
    reach = std::min(width / 2, kFarPosition);
    if (!SizeXRange(reach, sx) || !GradedDotRange(sx, sy, 0, 1, true, true, dotLo, dotHi)) return false;
    if (dotLo >= 0) return true;
    reach = std::min(width / 2 - dotLo / 2, kFarPosition);
    if (!SizeXRange(reach, sx) || !GradedDotRange(sx, sy, 0, 1, true, true, dotLo, dotHi)) return false;
    // Values further out can shrink the dots further and carry the walk on beyond it.
    return width / 2 - dotLo / 2 <= reach;
}

bool GLightGuide::DotsFitThePlate(bool elliptical) const
{
    // The elliptical walk never looks at the last dot's size.
    if (elliptical) return true;
    double reach, dotLo, dotHi;
    return GradedWalkReach(reach, dotLo, dotHi) && dotHi <= width;
}

double GLightGuide::GradedRowsLeastSteps(double limit) const
{
    // The walk's rows, each counted with the columns its half rows surely walk: a half row
    // goes on while the next position is within width / 2 - d / 2, so it walks at least the
    // positions within that of the largest dot its row can meet. A half row is left out when
    // the last dot before it was wider than the plate; from a row whose last dot may be, only
    // the rows themselves are counted.
    if (!(width > 0 && height >= 0) || !std::isfinite(width)) return 0;
    SizeRange sx, syAll;
    double dotLo, dotHi;
    if (!CurveRange(CurveSizeY, 1000, std::min(height / 2, kFarPosition), syAll.lo, syAll.hi)) return 0;
    double reach = std::min(width / 2, kFarPosition);
    if (!SizeXRange(reach, sx) || !GradedDotRange(sx, syAll, 0, 1, true, true, dotLo, dotHi)) return 0;
    if (dotLo < 0) reach = std::min(width / 2 - dotLo / 2, kFarPosition);
    if (!SizeXRange(reach, sx)) return 0;
    double ixLo, ixHi;
    if (!CurveRange(CurveIntervalX, 2000, reach, ixLo, ixHi) || !(ixLo >= 2 * dotstroke::kMinStep)) return 0;
    const double columnWork = double(1 + CurveWork(CurveSizeX) + CurveWork(CurveIntervalX));
    double steps = 0;
    bool maySkip = !(width / 2 >= 0);
    for (int half = 0; half < 2; ++half) {
        const double dir = half == 0 ? 1 : -1;
        double y = 0;
        for (;;) {
            steps += double(1 + CurveWork(CurveSizeY) + CurveWork(CurveIntervalY));
            if (steps > limit) return steps;
            const double sy = CurveValue(0, 1, y);
            double iy = CurveValue(1, 1, y);
            if (!(std::fabs(y) <= height / 2 - 100)) break;
            if (!(iy > 500)) iy = 500;
            if (!maySkip) {
                const double fy = 2 * std::fabs(y) / height;
                double lo, hi;
                if (!GradedDotRange(sx, SizeRange{sy, sy, 0}, fy, fy, y >= 0, y < 0, lo, hi)) {
                    maySkip = true;
                } else {
                    const double columns = walkbound::Shy(std::max(
                        PositionsWithin(std::min(reach, width / 2 - hi / 2), std::max(ixHi, hi)), 1.0));
                    steps += columns * columnWork;
                    // The second half row follows when no dot the first can walk to is wider
                    // than the plate.
                    if (width / 2 - lo / 2 <= reach && hi <= width) steps += columns * columnWork;
                    else maySkip = true;
                }
            }
            const double ny = y + dir * iy;
            if (!Advances(y, ny, dir)) break;
            y = ny;
        }
    }
    return steps;
}

bool GLightGuide::GradedDotsExceedLimit(bool elliptical) const
{
    // Positions up to kFarPosition are walked whatever lies beyond: an infinite plate is
    // as much beyond the limit as a large one.
    if (!(width >= 0 && height >= 0)) return false;
    double sxLo, sxHi, syLo, syHi, ixLo, ixHi, iyLo, iyHi;
    double xReach = std::min(width / 2, kFarPosition), yReach = std::min(height / 2, kFarPosition);
    if (!CurveRange(CurveSizeX, 1000, xReach, sxLo, sxHi) || !CurveRange(CurveSizeY, 1000, yReach, syLo, syHi) ||
        !CurveRange(CurveIntervalX, 2000, xReach, ixLo, ixHi) || !CurveRange(CurveIntervalY, 2000, yReach, iyLo, iyHi))
        return false;
    const double minStep = 2 * dotstroke::kMinStep;
    double rows, columns;
    if (!elliptical) {
        // Dot sizes scale by the area factor, which interpolates the nine percentages.
        const uint32_t areas[] = {area_ld, area_dc, area_rd, area_lc, area_c, area_rc, area_lu, area_uc, area_ru};
        const double areaHi = *std::max_element(std::begin(areas), std::end(areas)) / 100.0;
        const double dotHi = areaHi * (std::max(std::fabs(sxLo), std::fabs(sxHi)) + std::max(std::fabs(syLo), std::fabs(syHi))) / 2;
        if (!(ixLo >= minStep)) return false;
        rows = PositionsWithin(yReach - 100, std::max(iyHi, 500.0));
        columns = PositionsWithin(xReach - dotHi / 2, std::max(ixHi, dotHi));
        if (2 * rows * (1 + 2 * columns) > double(kMaxPoints)) return true;
        // Dots of negative size walk past the plate's side: counted row by row.
        double dotLo, dotHiSigned;
        if (!GradedDotRange(SizeRange{sxLo, sxHi, xReach}, SizeRange{syLo, syHi, yReach}, 0, 1, true, true, dotLo,
                            dotHiSigned) ||
            dotLo >= 0)
            return false;
        return GradedRowsLeastSteps(double(kMaxPoints)) > double(kMaxPoints);
    }
    // An elliptical row is laid while |y| <= height / 2 - sy / 2 and a dot while
    // |x| <= width / 2 - sx / 2, for the size at that place: negative sizes carry both
    // past the plate, as far as the sizes there allow.
    if (syLo < 0) {
        yReach = std::min(height / 2 - syLo / 2, kFarPosition);
        if (!CurveRange(CurveSizeY, 1000, yReach, syLo, syHi) || !CurveRange(CurveIntervalY, 2000, yReach, iyLo, iyHi))
            return false;
    }
    if (sxLo < 0) {
        xReach = std::min(width / 2 - sxLo / 2, kFarPosition);
        if (!CurveRange(CurveSizeX, 1000, xReach, sxLo, sxHi) || !CurveRange(CurveIntervalX, 2000, xReach, ixLo, ixHi))
            return false;
    }
    if (!(std::max(ixLo, sxLo) >= minStep && std::max(iyLo, syLo) >= minStep)) return false;
    rows = PositionsWithin(std::min(yReach, height / 2 - syHi / 2), std::max(iyHi, syHi));
    columns = PositionsWithin(std::min(xReach, width / 2 - sxHi / 2), std::max(ixHi, sxHi));
    // Two halves of rows, each row a step and two sides of columns.
    return 2 * rows * (1 + 2 * columns) > double(kMaxPoints);
}

bool GLightGuide::RingsExceedLimit() const
{
    const double reach = std::min(radius, kFarPosition);
    if (!(reach > 0)) return false;
    double szLo, szHi, blLo, blHi, stepLo, stepHi;
    if (!CurveRange(CurveSize, 1000, reach, szLo, szHi) || !CurveRange(CurveBlank, 1000, reach, blLo, blHi) ||
        !CurveRange(CurveInterval, 2000, reach, stepLo, stepHi))
        return false;
    // Rings stop at a step or dash below 10 (kept clear of rounding here).
    if (!(stepLo > 10.001 && szLo > 10.001 && blLo >= 0)) return false;
    // Ring k has radius at most k stepHi and at least k stepLo.
    const double rings = std::floor(reach / stepHi);
    if (rings > double(kMaxPoints)) return true;
    // Dashes of ring radius r: 2 pi / a with a <= pi (bl + sz) / (2 r), so at least
    // r / c - 1 of them once r reaches the dash and blank sizes.
    const double c = (blHi + szHi) / 4;
    const double q = stepLo / c;
    const double first = std::max(std::ceil(std::max(blHi, szHi) / 2 / stepLo), std::ceil(4 / q));
    if (first > rings) return false;
    const double dots = q * (rings * (rings + 1) - (first - 1) * first) / 2 - (rings - first + 1);
    return dots > double(kMaxPoints);
}

void GLightGuide::BuildDots() const
{
    if (m_pointLine) return;
    if (work_mode == 0) BuildGradedDots(false);
    else if (work_mode == 1) BuildGradedDots(true);
    else if (work_mode == 3) BuildRings();
}

void GLightGuide::BuildGradedDots(bool elliptical) const
{
    if (!elliptical) {
        m_minDotSize = 100000.0;
        m_maxDotSize = 0.0;
    }
    m_pointLine = std::make_unique<GLine>();
    m_pointLine->SetColor(Color());
    m_workSteps = 0;
    if (GradedDotsExceedLimit(elliptical)) return;
    OutlineInsideTest inside(m_edges);
    // Dots are laid only inside the outline: rows wholly above or below it, and positions
    // past its side, lay none. Each row still steps its spacing, so the rows and dots laid
    // are those of the whole walk; the walk over the rest of the plate is left out, which
    // a small outline on a large plate made millions of steps that laid nothing. Skipping
    // is kept to fields whose dots all fit the plate, where the last dot's size never ends
    // a half row before its first dot.
    double boxLoX = std::numeric_limits<double>::infinity(), boxHiX = -boxLoX, boxLoY = boxLoX, boxHiY = -boxLoX;
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
        const LineSeg* e = *pos;
        if (!e) continue;
        for (const GPoint& q : {e->start, e->end}) {
            boxLoX = std::min(boxLoX, q.x);
            boxHiX = std::max(boxHiX, q.x);
            boxLoY = std::min(boxLoY, q.y);
            boxHiY = std::max(boxHiY, q.y);
        }
    }
    const bool skipOutside = DotsFitThePlate(elliptical) && std::isfinite(center.x) && std::isfinite(center.y);
    // A crossing is interpolated along its edge and may round a few units in the last
    // place past the edge's end; a dot's place rounds likewise.
    const double padX = 1e-9 * (std::fabs(boxLoX) + std::fabs(boxHiX) + std::fabs(center.x) + 1);
    boxLoX -= padX;
    boxHiX += padX;
    uint64_t steps = 0;
    bool overflow = false;
    double lastD = 0;
    for (int half = 0; half < 2 && !overflow; ++half) {
        const double dir = half == 0 ? 1 : -1;
        double y = 0;
        int64_t r = 0;
        for (;;) {
            steps += 1 + CurveWork(CurveSizeY) + CurveWork(CurveIntervalY);
            if (steps > kMaxPoints) {
                overflow = true;
                break;
            }
            const double sy = CurveValue(0, 1, y);
            double iy = CurveValue(1, 1, y);
            if (!elliptical) {
                if (!(std::fabs(y) <= height / 2 - 100)) break;
                if (!(iy > 500)) iy = 500;
            } else {
                if (!(std::fabs(y) <= height / 2 - sy / 2)) break;
                if (!(iy > sy)) iy = sy;
            }
            const double rowY = y + dir * iy / 2;
            const int64_t R = half == 0 ? r : -1 - r;
            // The heights this row's dots take (staggered by a quarter spacing with
            // column mismatch); a dot at a height the outline does not reach is outside.
            bool rowMeetsOutline = true;
            if (skipOutside) {
                rowMeetsOutline = false;
                for (double q : {-iy / 4, 0.0, iy / 4}) {
                    if (q != 0.0 && !column_mismatch) continue;
                    if (q == 0.0 && column_mismatch) continue;
                    const double dotY = rowY + q + center.y;
                    if (dotY >= boxLoY && dotY <= boxHiY) rowMeetsOutline = true;
                }
            }
            for (int side = 0; side < 2 && !overflow && rowMeetsOutline; ++side) {
                const double sdir = side == 0 ? 1 : -1;
                if (!elliptical && !(width / 2 - lastD / 2 >= 0)) continue;
                double x = 0;
                int64_t c = 0;
                for (;;) {
                    steps += 1 + CurveWork(CurveSizeX) + CurveWork(CurveIntervalX);
                    if (steps > kMaxPoints) {
                        overflow = true;
                        break;
                    }
                    const double sx = CurveValue(0, 0, x);
                    double d, s = CurveValue(1, 0, x);
                    if (!elliptical) {
                        d = AreaFactor(x, y) * (sx + sy) / 2;
                        if (!(s > d)) s = d;
                    } else {
                        if (!(std::fabs(x) <= width / 2 - sx / 2)) break;
                        d = sx;
                        if (!(s > sx)) s = sx;
                    }
                    // Past the outline's side every later dot is too: each lies beyond its
                    // position, and positions only move outwards.
                    if (skipOutside && s >= 0 && (side == 0 ? x + center.x > boxHiX : x + center.x < boxLoX)) break;
                    const int64_t Q = side == 0 ? c : -1 - c;
                    double dx = x + sdir * s / 2, dy = rowY;
                    if (row_mismatch) dx += (R % 2 == 0) ? -s / 4 : s / 4;
                    if (column_mismatch) dy += (Q % 2 == 0) ? -iy / 4 : iy / 4;
                    const GPoint dot(dx + center.x, dy + center.y, d + center.z,
                                     elliptical ? dotstroke::Strength(sy * 1000) : kFullStrength);
                    if (inside.Inside(dot.x, dot.y, true)) {
                        if (!elliptical) {
                            if (d < m_minDotSize) m_minDotSize = d;
                            if (d > m_maxDotSize) m_maxDotSize = d;
                        }
                        m_pointLine->AddPointValue(dot);
                    }
                    if (!elliptical) lastD = d;
                    // A spacing that is not positive, or too small to move x, ends the half row.
                    const double nx = x + sdir * s;
                    if (!Advances(x, nx, sdir)) break;
                    x = nx;
                    ++c;
                    if (!elliptical && !(std::fabs(x) <= width / 2 - d / 2)) break;
                }
            }
            const double ny = y + dir * iy;
            if (!Advances(y, ny, dir)) break;
            y = ny;
            ++r;
        }
    }
    // More positions than the point limit leave the field empty rather than exhaust memory.
    if (overflow) m_pointLine->RemoveAllPoints();
    m_workSteps = steps;
}

void GLightGuide::BuildRings() const
{
    m_pointLine = std::make_unique<GLine>();
    m_pointLine->SetColor(Color());
    double sz = CurveValue(2, 0, 0), bl = CurveValue(2, 1, 0), step = CurveValue(2, 2, 0);
    double r = step;
    m_workSteps = 0;
    if (RingsExceedLimit()) return;
    uint64_t ring = 0, count = 0, steps = 0;
    bool overflow = false;
    for (;;) {
        if (!(r <= radius)) break;
        // A value that is not finite would keep the rings going.
        if (!std::isfinite(step) || !std::isfinite(sz) || !std::isfinite(bl) || step < 10.0 || sz < 10.0) break;
        steps += 1 + CurveWork(CurveSize) + CurveWork(CurveBlank) + CurveWork(CurveInterval);
        if (++ring > kMaxPoints || steps > kMaxPoints) {
            overflow = true;
            break;
        }
        const double offset = double(ring) * 0.17453292519943295;
        const double a = 2 * std::asin(bl / (2 * r)) + 2 * std::asin(sz / (2 * r));
        const double nd = 2 * kPi / a;
        // A pitch that is not positive and finite lays no dashes.
        if (a > 0 && std::isfinite(nd) && nd >= 3) {
            if (nd > double(kMaxPoints - count)) {
                overflow = true;
                break;
            }
            const uint64_t n = uint64_t(nd);
            const bool odd = ((ring - 1) & 1) != 0;
            const uint32_t strength = dotstroke::Strength(sz * 500);
            for (uint64_t i = 0; i < n; ++i) {
                double t = 2 * kPi * double(i) / double(n) + offset;
                if (odd) t += kPi / double(n);
                m_pointLine->AddPointValue(GPoint(r * std::cos(t) + center.x, r * std::sin(t) + center.y, t + kPi / 2, strength));
            }
            count += n;
        }
        sz = CurveValue(2, 0, r);
        bl = CurveValue(2, 1, r);
        step = CurveValue(2, 2, r);
        const double nr = r + step;
        if (!Advances(r, nr, 1)) break;
        r = nr;
    }
    if (overflow) m_pointLine->RemoveAllPoints();
    m_workSteps = steps + count;   // dots laid count as work too
}


double GLightGuide::HatchLeastSteps(bool columns) const
{
    const GBox box = CachedBox();
    const double c = columns ? center.x : center.y;
    const double lo = columns ? box.min.x : box.min.y, hi = columns ? box.max.x : box.max.y;
    const double first = CurveValue(1, columns ? 0 : 1, 0);
    const int curve = columns ? CurveIntervalX : CurveIntervalY;
    if (!(std::fabs(c) + std::fabs(first) < kFarPosition && std::fabs(lo) < kFarPosition &&
          std::fabs(hi) < kFarPosition))
        return 0;
    double stepLo, stepHi;
    if (!CurveRange(curve, 2000, std::max(c - lo, hi - c), stepLo, stepHi)) return 0;
    // Spacings below 500 are raised to it; one position either way is kept for rounding.
    const double step = std::max(stepHi, 500.0);
    const double positions = std::max(PositionsWithin(c - first / 2 - lo, step) - 1, 0.0) +
                             std::max(PositionsWithin(hi - c - first / 2, step) - 1, 0.0);
    return positions * double(1 + m_edges.GetCount() + CurveWork(curve));
}

void GLightGuide::BuildHatchLines(GGroup* target, Position after) const
{
    const GBox box = CachedBox();
    // The hatch is laid from the top right: corner 0 mirrors x and y, 1 x, 3 y.
    auto frameFor = [&](uint32_t corner) {
        return dotstroke::MirrorFrame(box, corner == 0 || corner == 1, corner == 0 || corner == 3);
    };
    SOwnedList<LineSeg> work;
    auto mirrorEdges = [&](uint32_t corner) {
        work.DeleteAll();
        const dotstroke::Frame f = frameFor(corner);
        for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
            auto s = std::make_unique<LineSeg>(**pos);
            f.Apply(s->start);
            f.Apply(s->end);
            work.Adopt(std::move(s));
        }
    };
    mirrorEdges(start_corner);
    m_outputGroup = std::make_unique<GGroup>();
    m_outputGroup->SetDomain(Domain());

    bool toggle = false, overflow = false;
    uint64_t steps = 0;        // the lines' steps, the limit's measure
    uint64_t countSteps = 0;   // positions counted before the lines
    // A set of lines that would run past the work limit is not started: it ends as
    // it would at the limit.
    const auto beyond = [&](bool columns) {
        return double(steps) + HatchLeastSteps(columns) > double(hatchsweep::kMaxEdgeTests);
    };
    // One set of lines: each half walks away from the centre line; the lower (left)
    // half is appended, the upper (right) half put in front one point at a time.
    auto lay = [&](bool columns, std::deque<GPoint>& out) {
        const double c = columns ? center.x : center.y;
        const double lo = columns ? box.min.x : box.min.y, hi = columns ? box.max.x : box.max.y;
        const double first = CurveValue(1, columns ? 0 : 1, 0);
        const uint64_t curveWork = CurveWork(columns ? CurveIntervalX : CurveIntervalY);
        const uint64_t lineSteps = 1 + m_edges.GetCount() + curveWork;
        // The positions of a half's lines, each passed to visit until it answers false.
        auto walkHalf = [&](int half, auto visit) {
            const double dir = half == 0 ? -1 : 1;
            double v = c + dir * first / 2;
            while (dir < 0 ? v >= lo : v <= hi) {
                if (!visit(v)) return;
                double step = CurveValue(1, columns ? 0 : 1, v - c);
                if (!(step > 500)) step = 500;
                const double nv = v + dir * step;
                if (!Advances(v, nv, dir)) break;
                v = nv;
            }
        };
        // The lines' points and steps, counted before the first is laid: a set that
        // would pass either limit ends empty at once, as it would have at the limit.
        {
            const EdgeSpanCount span(work, columns);
            uint64_t lines = 0, points = 0;
            for (int half = 0; half < 2 && !overflow; ++half)
                walkHalf(half, [&](double v) {
                    countSteps += 1 + curveWork;
                    ++lines;
                    points += span.PointsAt(v);
                    // Like the dot fields, a set of lines holds at most the point limit.
                    if (double(steps) + double(lines) * double(lineSteps) > double(hatchsweep::kMaxEdgeTests) ||
                        points > kMaxPoints)
                        overflow = true;
                    return !overflow;
                });
            if (overflow) return;
        }
        uint64_t laid = 0;
        SPointList hits;
        for (int half = 0; half < 2 && !overflow; ++half) {
            uint64_t number = 0;
            walkHalf(half, [&](double v) {
                steps += lineSteps;
                if (steps > hatchsweep::kMaxEdgeTests) {
                    overflow = true;
                    return false;
                }
                hits.Clear();
                CollectEdgeCrossings(work, v, columns, hits);
                if (hits.GetCount() >= 2) {
                    laid += hits.GetCount();
                    if (laid > kMaxPoints) {
                        overflow = true;
                        return false;
                    }
                    ++number;
                    hits.Sort((number & 1) ? 0 : 1, columns ? ComparePointY : ComparePointX);
                    for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) {
                        GPoint p = *pos;
                        if (half == 0) {
                            p.strength = toggle ? kFullStrength : 0;
                            out.push_back(p);
                        } else {
                            p.strength = toggle ? 0 : kFullStrength;
                            out.push_front(p);
                        }
                        toggle = !toggle;
                    }
                }
                return true;
            });
        }
    };
    auto finish = [&](std::deque<GPoint>& pts, uint32_t corner, GLine* line) {
        const dotstroke::Frame f = frameFor(corner);
        for (GPoint& p : pts) {
            f.Apply(p);
            line->AddPointValue(p);
        }
        line->SetClosed(0);
    };

    std::unique_ptr<GLine> rows;
    std::unique_ptr<GLine> cols;
    uint32_t corner = start_corner;
    if (row_mismatch) {
        std::deque<GPoint> pts;
        if (beyond(false)) overflow = true;
        else lay(false, pts);
        if (overflow) pts.clear();
        rows = MakeOutputLine(0, 1, 1, false);
        finish(pts, start_corner, rows.get());
        if (!pts.empty()) {
            // The columns start at the corner nearest the end of the rows: 2, then 0, 1, 3.
            static const uint32_t order[4] = {2, 0, 1, 3};
            corner = NearestOf(box, pts.back(), order);
        }
    }
    if (column_mismatch && !overflow) {
        if (corner != start_corner) mirrorEdges(corner);
        std::deque<GPoint> pts;
        if (beyond(true)) overflow = true;
        else lay(true, pts);
        if (overflow) pts.clear();
        cols = MakeOutputLine(0, 3, 1, false);
        finish(pts, corner, cols.get());
    }
    if (overflow && rows) rows->RemoveAllPoints();
    for (std::unique_ptr<GLine>* line : {&rows, &cols}) {
        if (!*line) continue;
        if (target) AppendTo(target, after, new GLine(**line));
        m_outputGroup->Adopt(std::move(*line));
    }
    m_patternBuilt = 1;
    m_workSteps = steps + countSteps;
}

std::unique_ptr<GLine> GLightGuide::BuildOutput()
{
    BuildDots();
    const GBox box = CachedBox();
    std::vector<GPoint> dots = m_pointLine ? dotstroke::PointsOf(*m_pointLine) : std::vector<GPoint>();
    std::unique_ptr<GLine> line;
    if (work_mode == 0) {
        line = MakeOutputLine(0xF0, 1, 1, true);
        const dotstroke::Grade grade{m_minDotSize, m_maxDotSize, 9997.0, 2.0};
        dotstroke::RowStrokes(std::move(dots), dotstroke::CornerFrame(box, start_corner), false, grade, *line);
    } else if (work_mode == 1) {
        line = MakeOutputLine(0xF0, 1, 0, true);
        dotstroke::ScanSettings scan;
        scan.heightDivisor = 1000;
        scan.lo = box.min.y;
        scan.hi = box.max.y;
        scan.pitch = 50.0;
        scan.stepwise = true;
        dotstroke::ScanEllipses(std::move(dots), dotstroke::CornerFrame(box, start_corner), scan, *line);
    } else {
        line = MakeOutputLine(0, 0, 1, false);
        dotstroke::DashStrokes(dots, *line);
    }
    line->SetClosed(0);
    return line;
}

void GLightGuide::HandOutHatch(GGroup* target, Position after, ExplodeMode mask)
{
    if (!target || !m_outputGroup) return;
    for (GGraph::Position m = m_outputGroup->FirstMember(); m; m = m_outputGroup->NextMember(m)) {
        GLine* member = dynamic_cast<GLine*>(*m);
        if (!member) continue;
        if (mask != ExplodeMode::Exact) {
            AppendTo(target, after, new GLine(*member));
            continue;
        }
        // Split at the moves: each pen-down run becomes a polyline of its own.
        GLine* run = nullptr;
        for (auto pos = member->GetHeadPosition(); pos; pos = member->GetNextPosition(pos)) {
            if ((*pos)->strength == 0) {
                if (run) AppendTo(target, after, run);
                run = new GLine();
                run->SetLayerId(LayerId());
                run->SetProcess(1);
            }
            if (run) run->AddPointValue(**pos);
        }
        if (run) AppendTo(target, after, run);
    }
}

void GLightGuide::BuildGenerated(GGroup* target, Position after) const
{
    if (work_mode == 2) {
        if (!m_patternBuilt) BuildHatchLines(target, after);
    } else {
        BuildDots();
    }
}

void GLightGuide::Explode(GGroup* target, Position after, ExplodeMode mask)
{
    if (ExplodeEndsBeforeOutput(target, after, mask)) return;
    if (work_mode == 2) {
        if (!m_patternBuilt) BuildHatchLines(nullptr, nullptr);
        HandOutHatch(target, after, mask);
        return;
    }
    if (work_mode > 3) return;
    if (m_patternBuilt) {
        if (!target || !m_outputGroup) return;
        GGraph::Position first = m_outputGroup->FirstMember();
        if (!first || !*first) return;
        if (work_mode == 0) (*first)->Explode(target, after, mask);
        else if (GLine* l = dynamic_cast<GLine*>(*first)) AppendTo(target, after, new GLine(*l));
        return;
    }
    std::unique_ptr<GLine> out = BuildOutput();
    if (target) {
        if (work_mode == 3) AppendTo(target, after, new GLine(*out));
        else out->Explode(target, after, mask);
    }
    m_outputGroup = std::make_unique<GGroup>();
    m_outputGroup->SetDomain(Domain());
    m_outputGroup->Adopt(std::move(out));
    m_patternBuilt = 1;
}

void GLightGuide::DrawDots(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!dc) return;
    const double k = scale / 1000.0;
    GBox b;
    GetBoundRect(b);
    if (b.max.x * k < ox || b.min.x * k > ox + w || b.max.y * k < oy || b.min.y * k > oy + h) return;
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Solid, 1, Color()});
    const Brush oldBrush = dc->selectBrush(Brush{false, Color()});
    BuildDots();
    if (m_pointLine) {
        using dotstroke::ViewRound;
        for (auto pos = m_pointLine->GetHeadPosition(); pos; pos = m_pointLine->GetNextPosition(pos)) {
            const GPoint& p = **pos;
            int64_t left, right, bottom, top;
            if (work_mode == 3) {
                const double e = p.strength / 1000.0;
                left = ViewRound((p.x - e) * k - ox);
                bottom = ViewRound((p.y - e) * k - oy);
                right = left + 2 * ViewRound(e * k);
                top = bottom + 2 * ViewRound(e * k);
            } else {
                const double dw = p.z, dh = work_mode == 1 ? p.strength / 1000.0 : p.z;
                left = ViewRound((p.x - dw / 2) * k - ox);
                right = left + ViewRound(dw * k);
                bottom = ViewRound((p.y - dh / 2) * k - oy);
                top = bottom + ViewRound(dh * k);
            }
            dotstroke::DrawDotBox(dc, Color(), left, right, bottom, top, w, h);
        }
    }
    dc->selectPen(oldPen);
    dc->selectBrush(oldBrush);
}

void GLightGuide::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid()) return;
    if (work_mode == 2) {
        GBox box;
        GetBoundRect(box);
        if (!m_patternBuilt) BuildHatchLines(nullptr, nullptr);
        if (m_outputGroup) m_outputGroup->DrawPreview(scale, dc, ox, oy, w, h);
    } else {
        DrawWithHeads(scale, ox, oy, [&](double x, double y) { DrawDots(scale, dc, x, y, w, h); });
    }
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}
