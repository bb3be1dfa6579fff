/*
 * Measures outlines, makes dash and point patterns, and searches outlines for a starting vertex.
 * The functions keep no state between calls and only read the lists they are given. Direction
 * supplies the headings that the start searches compare with ranges of angles, while the patterns
 * walk segment by segment and carry the length already used across each vertex. Several functions
 * count on a closed outline repeating its first point at the end, among them IsCounterClockwise,
 * OrientationSign and the start searches.
 */
#include "PolylineGeometry.h"

#include <cmath>
#include <functional>
#include "filter/platform/FilterAngles.h"

namespace {
constexpr double kDirTol = 0.01;

bool ExactlyLeft(double x) { return std::fabs(x - kPi) < kDirTol; }
bool ExactlyDown(double x) { return std::fabs(x - 1.5 * kPi) < kDirTol; }
bool ExactlyRight(double x) { return std::fabs(x) < kDirTol; }

// Coinciding points give from itself instead of dividing by zero. The result has full strength, so
// callers placing a move must set it to 0.
ShapeVertex Ahead(const ShapeVertex& from, const ShapeVertex& to, double dist)
{
    double len = std::hypot(to.x - from.x, to.y - from.y);
    double f = len > 0 ? dist / len : 0.0;
    return ShapeVertex(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0.0, kFullStrength);
}

bool FinitePts(const PolylineGeometry::Points& pts)
{
    for (const ShapeVertex& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}
} // namespace

bool PolylineGeometry::Same(const ShapeVertex& p, const ShapeVertex& q)
{
    return std::fabs(p.x - q.x) <= 1e-5 && std::fabs(p.y - q.y) <= 1e-5 && std::fabs(p.z - q.z) <= 1e-5;
}

double PolylineGeometry::Dist(const ShapeVertex& p, const ShapeVertex& q)
{
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

// Shifts the range of atan2 to 0 up to 2π, which the heading tests below rely on. A segment
// without length gives 0, the same as heading right.
double PolylineGeometry::Direction(const ShapeVertex& from, const ShapeVertex& to)
{
    double a = std::atan2(to.y - from.y, to.x - from.x);
    if (a < 0)
        a += kTwoPi;
    return a;
}

double PolylineGeometry::Length(const Points& pts)
{
    double sum = 0.0;
    for (size_t i = 1; i < pts.size(); ++i)
        sum += Dist(pts[i - 1], pts[i]);
    return sum;
}

// Shoelace sum, joining the last point to the first. A repeated closing point adds nothing, so
// both forms of outline work: a 2 by 2 square sums to 8 and gives 4.
double PolylineGeometry::Area(const Points& pts)
{
    const size_t n = pts.size();
    if (n == 0)
        return 0.0;
    double A = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& p = pts[i];
        const ShapeVertex& q = pts[(i + 1) % n];
        A += p.x * q.y - p.y * q.x;
    }
    return std::fabs(A) / 2.0;
}

// Does not join the ends itself, so the first point must be repeated; four points are then the
// smallest triangle. (0,0), (1,0), (1,1), (0,0) sums to 0.5, counter-clockwise with y upward.
bool PolylineGeometry::IsCounterClockwise(const Points& pts)
{
    if (pts.size() < 4)
        return false;
    double S = 0.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        S += -(pts[i].y + pts[i + 1].y) / 2.0 * (pts[i + 1].x - pts[i].x);
    return S > 0;
}

bool PolylineGeometry::IsCounterClockwiseTurn(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c)
{
    double S = -(a.y + b.y) / 2.0 * (b.x - a.x) - (b.y + c.y) / 2.0 * (c.x - b.x) -
               (c.y + a.y) / 2.0 * (a.x - c.x);
    return S > 0;
}

// Measures the distance to the endless line through both ends, so a path that doubles back, such
// as x 0, 10, 4 on one row, is still straight.
bool PolylineGeometry::IsStraight(const Points& pts, double tolerance)
{
    if (pts.size() < 2)
        return false;
    const ShapeVertex& f = pts.front();
    const ShapeVertex& l = pts.back();
    double dx = l.x - f.x, dy = l.y - f.y;
    double L = std::sqrt(dx * dx + dy * dy);
    if (L == 0.0)
        return true; // no chord: no point can be off it
    for (const ShapeVertex& p : pts) {
        double d = std::fabs(dy * p.x - dx * p.y + (f.y * dx - f.x * dy)) / L;
        if (d > tolerance)
            return false;
    }
    return true;
}

// Differences over a half turn are folded back: directions of 170 and -170 degrees differ by 340
// and give 20.
double PolylineGeometry::AngleAt(const ShapeVertex& a, const ShapeVertex& v, const ShapeVertex& b)
{
    double d = std::fabs(std::atan2(b.y - v.y, b.x - v.x) - std::atan2(a.y - v.y, a.x - v.x));
    return d < kPi ? d : kTwoPi - d;
}

// Gives 1 inside, 0 outside and -1 on the outline, by counting the edges that cross a ray from the
// point toward greater x. With closed set the last point repeats the first, so the joining edge is
// left out.
int PolylineGeometry::Contains(const Points& pts, bool closed, double px, double py)
{
    const size_t n = pts.size();
    if (n < 3)
        return 0;
    const size_t edges = closed ? n - 1 : n;
    bool inside = false;
    for (size_t i = 0; i < edges; ++i) {
        const ShapeVertex& a = pts[i];
        const ShapeVertex& b = pts[(i + 1) % n];
        if (std::fabs(b.y - py) <= 1e-5) {
            if (std::fabs(b.x - px) <= 1e-5)
                return -1;
            if (std::fabs(a.y - py) <= 1e-5 && ((b.x > px) == (a.x < px)))
                return -1;
        }
        // Only one side of the test includes equality, so a vertex exactly at the height of the
        // ray is not counted for both its edges.
        if ((a.y < py) != (b.y < py)) {
            if (a.x >= px) {
                if (b.x > px) {
                    inside = !inside;
                } else {
                    double det = (a.x - px) * (b.y - py) - (b.x - px) * (a.y - py);
                    if (det == 0)
                        return -1;
                    if ((det > 0) == (b.y > a.y))
                        inside = !inside;
                }
            } else if (b.x > px) {
                // The sign of det against the edge's vertical direction tells whether the crossing
                // lies to the right. For point (0,0) and the edge (-1,-1) to (3,1), det is 2 and
                // the edge rises, so it counts.
                double det = (a.x - px) * (b.y - py) - (b.x - px) * (a.y - py);
                if (det == 0)
                    return -1;
                if ((det > 0) == (b.y > a.y))
                    inside = !inside;
            }
        }
    }
    return inside ? 1 : 0;
}

// At the leftmost vertex both neighbours lie to its right, so their angles stay within a quarter
// turn of 0 and compare without wrapping. The closed square (0,0), (1,0), (1,1), (0,1), (0,0)
// compares π/2 with 0 and gives -1, counter-clockwise with y upward.
int PolylineGeometry::OrientationSign(const Points& pts)
{
    const size_t n = pts.size();
    if (n < 2)
        return 1;
    size_t k = 0;
    for (size_t i = 1; i < n; ++i)
        if (pts[i].x < pts[k].x)
            k = i;
    const ShapeVertex& v = pts[k];
    const ShapeVertex& prev = k == 0 ? pts[n >= 2 ? n - 2 : 0] : pts[k - 1];
    const ShapeVertex& foll = (k + 1 >= n - 1) ? pts[0] : pts[k + 1];
    double a1 = std::atan2(prev.y - v.y, prev.x - v.x);
    double a2 = std::atan2(foll.y - v.y, foll.x - v.x);
    return a1 > a2 ? -1 : 1;
}

// Strength 0 marks a move to the start of a dash, full strength the end of a drawn stretch. From 0
// to 9 with gap 2 and dash 3 the result is move 0, draw 3, move 5, draw 8. The point limit ends
// the loops when the period is tiny.
PolylineGeometry::Points PolylineGeometry::DashPattern(const Points& pts, double gap, double dash, bool smooth)
{
    Points out;
    if (pts.empty())
        return out;
    ShapeVertex first = pts[0];
    first.strength = 0;
    out.push_back(first);
    // Lengths of zero or less (or not finite) give no finite pattern: only the move.
    if (!(gap > 0) || !(dash > 0) || !std::isfinite(gap) || !std::isfinite(dash) || !FinitePts(pts))
        return out;
    bool inDash = true;
    // Length of the current dash or gap already used up on earlier segments.
    double c = 0.0;
    const double period = gap + dash;
    for (size_t i = 0; i + 1 < pts.size() && out.size() < kMaxPatternPoints; ++i) {
        const ShapeVertex& A = pts[i];
        const ShapeVertex& B = pts[i + 1];
        const double segLen = Dist(A, B);
        const bool longSeg = segLen / period > 1.0;
        ShapeVertex cur = A;
        double d = segLen;
        bool startNewDash = false;
        while (out.size() < kMaxPatternPoints) {
            if (inDash) {
                // The dash reaches past B. Without smoothing B is added so the dash bends with the
                // line; with smoothing a short segment only adds its length, and the dash cuts the
                // corner.
                if (d + c < dash) {
                    if (!smooth) {
                        ShapeVertex v = B;
                        v.strength = kFullStrength;
                        out.push_back(v);
                        c += d;
                    } else if (longSeg) {
                        // Drop the dash: the gap ends on the vertex instead.
                        out.back().x = B.x;
                        out.back().y = B.y;
                        out.back().z = B.z;
                        startNewDash = true;
                    } else {
                        c += d;
                    }
                    break;
                }
                ShapeVertex p = Ahead(cur, B, dash - c);
                p.strength = kFullStrength;
                out.push_back(p);
                d -= dash - c;
                cur = p;
                c = 0;
                inDash = false;
            } else {
                // When the gap ends exactly on B, smoothing leaves the move to the next segment,
                // if there is one.
                bool goesOn = smooth ? (d + c <= gap) : (d + c < gap);
                if (goesOn) {
                    c += d;
                    break;
                }
                ShapeVertex p = Ahead(cur, B, gap - c);
                p.strength = 0;
                out.push_back(p);
                d -= gap - c;
                cur = p;
                c = 0;
                inDash = true;
            }
        }
        if (startNewDash) {
            inDash = true;
            c = 0;
        }
    }
    if (!smooth && inDash && c > 0) {
        ShapeVertex v = pts.back();
        v.strength = kFullStrength;
        out.push_back(v);
    }
    // A trailing move draws nothing. A lone first point stays, so a line with points never gives
    // an empty pattern.
    if (out.size() > 1 && out.back().strength == 0)
        out.pop_back();
    return out;
}

// After the opening move each point has full strength. Segments of 5 and 7 with gap 4 give points
// at 4 and 8 along the line; one due exactly on a vertex waits for the next segment, so none is
// placed at 12.
PolylineGeometry::Points PolylineGeometry::PointPattern(const Points& pts, double gap)
{
    Points out;
    if (pts.empty())
        return out;
    ShapeVertex first = pts[0];
    first.strength = 0;
    out.push_back(first);
    if (!(gap > 0) || !std::isfinite(gap) || !FinitePts(pts))
        return out;
    double c = 0.0;
    for (size_t i = 0; i + 1 < pts.size() && out.size() < kMaxPatternPoints; ++i) {
        const ShapeVertex& A = pts[i];
        const ShapeVertex& B = pts[i + 1];
        double d = Dist(A, B);
        if (d + c <= gap) {
            c += d;
            continue;
        }
        ShapeVertex cur = Ahead(A, B, gap - c);
        out.push_back(cur);
        d -= gap - c;
        while (d > gap && out.size() < kMaxPatternPoints) {
            cur = Ahead(cur, B, gap);
            out.push_back(cur);
            d -= gap;
        }
        c = d;
    }
    return out;
}

namespace {
using Points = PolylineGeometry::Points;

// Ties keep the lowest index, so the first point wins over its repeat at the end.
int NearestIndex(const Points& pts, double px, double py)
{
    int best = 0;
    double bd = -1;
    for (size_t i = 0; i < pts.size(); ++i) {
        double d = std::hypot(pts[i].x - px, pts[i].y - py);
        if (bd < 0 || d < bd) {
            bd = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// One look-ahead rule: a vertex that leaves in a border direction is taken
// when a following segment turns into the wanted range.
struct LookRule {
    // Headings that leave the matter open: the look-ahead goes on while segments keep to them.
    std::function<bool(double)> border;
    // Headings that settle it in favour of the vertex where the look-ahead began.
    std::function<bool(double)> find;
};

// Walks once round from the vertex nearest to (px, py) and falls back to that vertex when none
// fits. run is set only when a look-ahead decided and is never cleared, so the caller must
// initialise it.
int FindStart(const Points& pts, double px, double py, bool& run, const LookRule& r1, const LookRule& r2,
              const std::function<bool(double)>& plain)
{
    const int n = static_cast<int>(pts.size());
    if (n < 3)
        return 0;
    const int N = NearestIndex(pts, px, py);
    // Past the end the walk goes on at 1, as index 0 is the same place as the last point. When N
    // is 0 it returns to 0, or the test for a full round would never be met.
    auto next = [&](int i) { return i + 1 < n ? i + 1 : (N == 0 ? 0 : 1); };
    int v = N;
    for (int guard = 0; guard <= n; ++guard) {
        double x = PolylineGeometry::Direction(pts[v], pts[next(v)]);
        const LookRule* rule = r1.border(x) ? &r1 : (r2.border(x) ? &r2 : nullptr);
        if (rule) {
            int w = next(v);
            for (int g2 = 0; g2 <= n && w != N; ++g2) {
                double x2 = PolylineGeometry::Direction(pts[w], pts[next(w)]);
                if (rule->find(x2)) {
                    run = true;
                    return v;
                }
                if (!rule->border(x2))
                    break;
                w = next(w);
            }
        } else if (plain(x)) {
            return v;
        }
        v = next(v);
        if (v == N)
            break;
    }
    return N;
}
} // namespace

// Looks for a segment heading between left (π) and down (1.5π). A run straight left that then
// turns down, or down that then turns left, counts as well.
int PolylineGeometry::FindStartLowerLeft(const Points& pts, double px, double py, bool& run)
{
    LookRule left{ExactlyLeft, [](double x) { return x > kPi && x < 1.5 * kPi + kDirTol; }};
    LookRule down{ExactlyDown, [](double x) { return x > kPi - kDirTol && x < 1.5 * kPi; }};
    return FindStart(pts, px, py, run, left, down, [](double x) { return x > kPi && x < 1.5 * kPi; });
}

int PolylineGeometry::FindStartLowerRight(const Points& pts, double px, double py, bool& run)
{
    LookRule right{ExactlyRight, [](double x) { return x > 1.5 * kPi - kDirTol && x < kTwoPi; }};
    LookRule down{ExactlyDown, [](double x) { return x > 1.5 * kPi && x < kTwoPi; }};
    return FindStart(pts, px, py, run, right, down, [](double x) { return x > 1.5 * kPi && x < kTwoPi; });
}

// Judges only the start at pts[0]. The flags are left as they were when the first heading does not
// fit, and reaches also when the border run lasts to the end, so the caller must set both
// beforehand.
void PolylineGeometry::ClassifyStartLowerRight(const Points& pts, bool& heads, bool& reaches)
{
    if (pts.size() < 2)
        return;
    double x = Direction(pts[0], pts[1]);
    std::function<bool(double)> border, find;
    if (ExactlyRight(x)) {
        border = ExactlyRight;
        find = [](double v) { return v > 1.5 * kPi - kDirTol && v < kTwoPi; };
    } else if (ExactlyDown(x)) {
        border = ExactlyDown;
        find = [](double v) { return v > 1.5 * kPi && v < kTwoPi; };
    } else {
        if (x > 1.5 * kPi && x < kTwoPi) {
            heads = true;
            reaches = true;
        }
        return;
    }
    heads = true;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        double v = Direction(pts[i], pts[i + 1]);
        if (find(v)) {
            reaches = true;
            return;
        }
        if (!border(v)) {
            reaches = false;
            return;
        }
    }
}
