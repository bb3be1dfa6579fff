/*
 * Checks that ArcFitter replaces a polyline by a few lines and arcs without leaving the tolerance.
 * runFit makes the calls in the order a fit needs and returns the output as x, y, z triples, while
 * the tests read the lines and arcs behind it from the fitter's elements(). Distances are measured
 * by brute force in distToPolyline, or through the cell index NearIndex where paths are sampled
 * densely. The shape helpers supply the same outline with few or many points, because a fit can
 * touch every input point and still stray between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "filter/platform/ArcFitter.h"
#include "filter/platform/FilterAngles.h"

using namespace drawfilter::platform;

namespace {

// The result stays empty unless the status is 0 and the count is positive; otherwise it holds
// three doubles per output point.
struct Fit {
    int16_t status = -1;
    int16_t flag = 0;
    int64_t count = 0;
    std::vector<double> result;  // triples
};

// Sets the parameters, fits, then fetches. The flag and count go in as 1 and are overwritten by
// the fit, and the fetch needs a buffer sized from that count.
Fit runFit(ArcFitter& f, const std::vector<double>& x, const std::vector<double>& y, double tol)
{
    Fit r;
    std::vector<double> z(x.size(), 0.0);
    f.Fit_AdvancedParam(0.1, 0.003);
    r.flag = 1;
    r.count = 1;
    r.status = f.Fit_Adjust(1, x.data(), y.data(), z.data(), int64_t(x.size()), tol, 0, 100.0, 100.0,
                            &r.flag, &r.count);
    if (r.status == 0 && r.count > 0) {
        r.result.assign(std::size_t(r.count) * 3, 0.0);
        EXPECT_EQ(f.GetFitResult(r.result.data(), int64_t(r.result.size())), 0);
    }
    return r;
}

// Returns the smallest distance to any segment. An empty polyline gives 1e300, so a fit without
// output fails every tolerance check.
double distToPolyline(double px, double py, const std::vector<double>& t)
{
    double best = 1e300;
    const std::size_t n = t.size() / 3;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double ax = t[3 * i], ay = t[3 * i + 1], bx = t[3 * i + 3], by = t[3 * i + 4];
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        // u is the foot of the perpendicular along the segment. For the segment from (0,0) to
        // (10,0), the point (12,0) gives 1.2, is clamped to 1 and lies 2 away. Two equal end
        // points give u = 0 instead of a division by zero.
        double u = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
        u = std::fmax(0.0, std::fmin(1.0, u));
        best = std::fmin(best, std::hypot(px - ax - u * dx, py - ay - u * dy));
    }
    if (n == 1)
        best = std::hypot(px - t[0], py - t[1]);
    return best;
}

// Checks the input points only, not the stretches between them. The 1e-9 allows for rounding. A
// failed ASSERT leaves this helper but not the test that called it.
void expectWithin(const std::vector<double>& x, const std::vector<double>& y, const Fit& fit, double tol)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_LE(distToPolyline(x[i], y[i], fit.result), tol + 1e-9) << "point " << i;
}

}  // namespace

TEST(ArcFitter, DenseCircleBecomesFewArcsWithinTolerance)
{
    std::vector<double> x, y;
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {  // closed: last point repeats the first
        // i % n makes the last angle exactly 0 again, so the first and last points are equal to
        // the bit and not merely close.
        const double a = 2 * kPi * (i % n) / n;
        x.push_back(30.0 + 25.0 * std::cos(a));
        y.push_back(-10.0 + 25.0 * std::sin(a));
    }
    ArcFitter f;
    const Fit fit = runFit(f, x, y, 0.05);
    ASSERT_EQ(fit.status, 0);
    EXPECT_EQ(fit.flag, 1);
    expectWithin(x, y, fit, 0.05);
    ASSERT_FALSE(f.elements().empty());
    EXPECT_LE(f.elements().size(), 4u);
    for (const auto& e : f.elements()) {
        EXPECT_TRUE(e.isArc);
        EXPECT_NEAR(e.radius, 25.0, 0.05);
    }
    // Starts and ends where the input does, so the shape stays closed.
    EXPECT_DOUBLE_EQ(fit.result[0], x.front());
    EXPECT_DOUBLE_EQ(fit.result[std::size_t(fit.count - 1) * 3], x.back());
    EXPECT_DOUBLE_EQ(fit.result[std::size_t(fit.count - 1) * 3 + 1], y.back());
    EXPECT_LT(fit.count, int64_t(x.size()));
}

TEST(ArcFitter, DenseLinesBecomeLineSegmentsAtTheCorners)
{
    // An L shape sampled every 0.01 mm, with noise below the tolerance.
    std::vector<double> x, y;
    for (int i = 0; i <= 1000; ++i) {
        x.push_back(i * 0.01);
        y.push_back((i % 2) * 0.02);
    }
    // Starts at 1 because the corner (10,0) is already the last point of the first leg.
    for (int i = 1; i <= 500; ++i) {
        x.push_back(10.0 + (i % 2) * 0.02);
        y.push_back(i * 0.01);
    }
    ArcFitter f;
    const Fit fit = runFit(f, x, y, 0.15);
    ASSERT_EQ(fit.status, 0);
    expectWithin(x, y, fit, 0.15);
    EXPECT_LE(f.elements().size(), 3u);
    // A chain of three straight pieces has four end points.
    EXPECT_LE(fit.count, 4);
}

TEST(ArcFitter, MixedLineAndArcPathStaysWithinTolerance)
{
    // A slot: straight, half circle, straight back, sampled unevenly.
    std::vector<double> x, y;
    for (int i = 0; i < 300; ++i) {
        // The added term cycles through 0, 0.001 and 0.002, which makes the spacing uneven while
        // the points stay on the line.
        x.push_back(i * 0.05 + 0.001 * ((i * 7) % 3));
        y.push_back(0.0);
    }
    for (int i = 0; i <= 400; ++i) {
        // Runs from -90 to +90 degrees around (15,5), joining the lower side at (15,0) to the
        // upper one at (15,10).
        const double a = -kPi / 2 + kPi * i / 400.0;
        x.push_back(15.0 + 5.0 * std::cos(a));
        y.push_back(5.0 + 5.0 * std::sin(a));
    }
    for (int i = 1; i < 300; ++i) {
        x.push_back(15.0 - i * 0.05);
        y.push_back(10.0);
    }
    for (double tol : {0.05, 0.15, 0.33, 0.5, 0.6}) {
        ArcFitter f;
        const Fit fit = runFit(f, x, y, tol);
        ASSERT_EQ(fit.status, 0) << tol;
        expectWithin(x, y, fit, tol);
        EXPECT_LT(f.elements().size(), 12u) << tol;
    }
}

TEST(ArcFitter, RefusesBadInputAndSmallBuffers)
{
    ArcFitter f;
    // The NaN is the third value, so it matters only to the call that passes three points; the
    // calls with two never reach it.
    const double x[] = {0.0, 1.0, NAN};
    const double y[] = {0.0, 1.0, 2.0};
    int16_t flag = 1;
    int64_t count = 1;
    // Refused in turn: a single point, a coordinate that is not a number, a null x array and a
    // tolerance of zero. The null z array is not the reason, since the later fit succeeds with it.
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 1, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 3, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, nullptr, y, nullptr, 2, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 2, 0.0, 0, 1, 1, &flag, &count), 0);
    double buf[6];
    EXPECT_NE(f.GetFitResult(buf, 6), 0);  // no successful fit yet

    ASSERT_EQ(f.Fit_Adjust(1, x, y, nullptr, 2, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_EQ(count, 2);
    // Two points need 2 * 3 = 6 doubles, so 5 is one short. The refusal leaves the result in place
    // for the later fetch.
    EXPECT_EQ(f.GetFitResult(buf, 5), ArcFitter::BufferTooSmall);
    EXPECT_EQ(f.GetFitResult(nullptr, 6), ArcFitter::BadArgument);
    ASSERT_EQ(f.GetFitResult(buf, 6), 0);
    EXPECT_EQ(buf[3], 1.0);
    // With no z array given, the output z is 0.
    EXPECT_EQ(buf[5], 0.0);
}

namespace {

struct Shape {
    const char* name;
    std::vector<double> x, y;  // vertices of the input polyline
};

// Takes the vertices by value, so repeating the first one at the end does not change the caller's
// list. Four corners give five points.
Shape closedPolygon(const char* name, std::vector<std::pair<double, double>> v)
{
    Shape s{name, {}, {}};
    v.push_back(v.front());
    for (auto& p : v) {
        s.x.push_back(p.first);
        s.y.push_back(p.second);
    }
    return s;
}

// With 8 points and radius 10 the sides pass 10 * (1 - cos 22.5°) = 0.76 mm inside the circle.
// That is more than the largest tolerance, so one arc through all the points would be wrong.
Shape sampledCircle(const char* name, int n, double r)
{
    Shape s{name, {}, {}};
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i % n) / n;
        s.x.push_back(50.0 + r * std::cos(a));
        s.y.push_back(20.0 + r * std::sin(a));
    }
    return s;
}

// The same path with every segment cut into pieces of about 'step'.
Shape densified(const Shape& s, double step)
{
    Shape d{s.name, {s.x[0]}, {s.y[0]}};
    for (std::size_t i = 0; i + 1 < s.x.size(); ++i) {
        // Rounded up, so no piece is longer than the step: a 10 mm side at 0.05 gives about 200.
        // The minimum of 1 keeps a segment of zero length from dividing by zero.
        const int n = std::max(1, int(std::ceil(std::hypot(s.x[i + 1] - s.x[i], s.y[i + 1] - s.y[i]) / step)));
        for (int k = 1; k <= n; ++k) {
            d.x.push_back(s.x[i] + (s.x[i + 1] - s.x[i]) * k / n);
            d.y.push_back(s.y[i] + (s.y[i + 1] - s.y[i]) * k / n);
        }
    }
    return d;
}

std::vector<double> triples(const std::vector<double>& x, const std::vector<double>& y)
{
    std::vector<double> t;
    for (std::size_t i = 0; i < x.size(); ++i) {
        t.push_back(x[i]);
        t.push_back(y[i]);
        t.push_back(0.0);
    }
    return t;
}

// Distances to a polyline that only matter up to 'reach': segments are filed in
// square cells, and a point with no segment near its cell is farther than reach.
class NearIndex {
public:
    // Files each segment under every cell that its bounding box, widened by reach, touches. A
    // lookup then needs only the point's own cell. The polyline is held by reference and must
    // outlive the index.
    NearIndex(const std::vector<double>& t, double reach) : t_(t), cell_(std::fmax(reach * 4, 0.5))
    {
        const std::size_t n = t.size() / 3;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const long x0 = key(std::fmin(t[3 * i], t[3 * i + 3]) - reach);
            const long x1 = key(std::fmax(t[3 * i], t[3 * i + 3]) + reach);
            const long y0 = key(std::fmin(t[3 * i + 1], t[3 * i + 4]) - reach);
            const long y1 = key(std::fmax(t[3 * i + 1], t[3 * i + 4]) + reach);
            for (long cx = x0; cx <= x1; ++cx)
                for (long cy = y0; cy <= y1; ++cy)
                    cells_[{cx, cy}].push_back(i);
        }
    }
    // Exact when the true distance is within reach. Beyond that the value may be too large, or
    // 1e300 for an empty cell, but it never falls below the true distance.
    double distance(double px, double py) const
    {
        auto it = cells_.find({key(px), key(py)});
        double best = 1e300;
        if (it == cells_.end())
            return best;
        for (std::size_t i : it->second) {
            const std::vector<double> seg(t_.begin() + long(3 * i), t_.begin() + long(3 * i + 6));
            best = std::fmin(best, distToPolyline(px, py, seg));
        }
        return best;
    }

private:
    // floor keeps the cells equal in size around zero. With a cell of 0.5, -0.1 goes to cell -1,
    // where a plain cast would put it in cell 0 together with 0.1.
    long key(double v) const { return long(std::floor(v / cell_)); }
    const std::vector<double>& t_;
    double cell_;
    std::map<std::pair<long, long>, std::vector<std::size_t>> cells_;
};

// Largest distance (up to about 'reach') from the points of polyline a, sampled
// every 'step', to polyline b.
double farthest(const std::vector<double>& a, const std::vector<double>& b, double step, double reach)
{
    const NearIndex near(b, reach);
    double worst = 0;
    const std::size_t n = a.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
        worst = std::fmax(worst, near.distance(a[3 * i], a[3 * i + 1]));
        if (i + 1 == n)
            break;
        const double dx = a[3 * i + 3] - a[3 * i], dy = a[3 * i + 4] - a[3 * i + 1];
        // Rounded down, so samples lie at least one step apart but less than two. A segment
        // shorter than two steps is checked at its end points only.
        const int k = int(std::hypot(dx, dy) / step);
        for (int s = 1; s < k; ++s)
            worst = std::fmax(worst, near.distance(a[3 * i] + dx * s / k, a[3 * i + 1] + dy * s / k));
    }
    return worst;
}

}  // namespace

// Sparse and dense input alike: the output points, the fitted arcs themselves and
// the input polyline between its points all stay within the tolerance. A sparse
// square once became a circle through its corners, 2 mm off its sides.
TEST(ArcFitter, FittedPathStaysWithinToleranceOfThePolylineBetweenItsPoints)
{
    std::vector<Shape> shapes = {
        closedPolygon("square 10 mm", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
        closedPolygon("thin rectangle 100 x 2 mm", {{0, 0}, {100, 0}, {100, 2}, {0, 2}}),
        closedPolygon("L", {{0, 0}, {30, 0}, {30, 8}, {8, 8}, {8, 40}, {0, 40}}),
        sampledCircle("circle of 8 points", 8, 10.0),
        sampledCircle("circle of 360 points", 360, 10.0),
        sampledCircle("large circle of 8 points", 8, 100.0),
    };
    // Remembered before the loop below makes the list longer; shapes from this index on are the
    // dense copies.
    const std::size_t sparse = shapes.size();
    for (std::size_t i = 0; i < sparse; ++i)
        shapes.push_back(densified(shapes[i], 0.05));

    for (const Shape& s : shapes) {
        for (double tol : {0.05, 0.33, 0.6}) {
            SCOPED_TRACE(std::string(s.name) + (&s - shapes.data() >= std::ptrdiff_t(sparse) ? " dense" : " sparse") +
                         ", tolerance " + std::to_string(tol));
            ArcFitter f;
            const Fit fit = runFit(f, s.x, s.y, tol);
            ASSERT_EQ(fit.status, 0);
            ASSERT_EQ(fit.flag, 1);
            const std::vector<double> input = triples(s.x, s.y);
            // Measured in both directions. Output to input catches a path that bulges away, and
            // input to output catches a corner that was cut off.
            EXPECT_LE(farthest(fit.result, input, tol / 20, tol), tol + 1e-9);
            EXPECT_LE(farthest(input, fit.result, tol / 20, tol), tol + 1e-9);
            const NearIndex near(input, tol);
            for (const auto& e : f.elements()) {
                if (!e.isArc)
                    continue;
                // The arc is rebuilt from its centre, radius, start point and signed sweep, so the
                // curve itself is tested and not just the points output for it.
                const double a0 = std::atan2(e.y0 - e.cy, e.x0 - e.cx);
                const int n = std::max(8, int(std::fabs(e.sweep) * e.radius / (tol / 20)));
                double worst = 0;
                for (int k = 0; k <= n; ++k) {
                    const double a = a0 + e.sweep * k / n;
                    worst = std::fmax(worst, near.distance(e.cx + e.radius * std::cos(a),
                                                           e.cy + e.radius * std::sin(a)));
                }
                EXPECT_LE(worst, tol + 1e-9) << "arc of radius " << e.radius;
            }
        }
    }
}

TEST(ArcFitter, SparseSquareKeepsItsCornersAndDenseCircleBecomesArcs)
{
    const Shape square = closedPolygon("square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ArcFitter f;
    const Fit fit = runFit(f, square.x, square.y, 0.33);
    ASSERT_EQ(fit.status, 0);
    // The four corners and the repeated first one, with nothing added between them.
    EXPECT_EQ(fit.count, 5);
    for (const auto& e : f.elements())
        EXPECT_FALSE(e.isArc);

    const Shape circle = sampledCircle("circle", 360, 10.0);
    ArcFitter g;
    const Fit arcs = runFit(g, circle.x, circle.y, 0.33);
    ASSERT_EQ(arcs.status, 0);
    ASSERT_FALSE(g.elements().empty());
    EXPECT_LE(g.elements().size(), 4u);
    for (const auto& e : g.elements()) {
        EXPECT_TRUE(e.isArc);
        EXPECT_NEAR(e.radius, 10.0, 0.05);
    }
}
