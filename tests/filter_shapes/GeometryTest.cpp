/*
 * Tests the geometry behind ellipses and Bezier curves on plain numbers, without shape objects.
 * The ellipse part covers angles, outlines cut into steps that depend on a unit length, and the
 * axes of a transformed ellipse; the Bezier part covers flattening into points. Both also get
 * extreme or non-finite input, where the work has to stay bounded.
 */
#include "filter/shapes/BezierGeometry.h"
#include "filter/shapes/EllipseGeometry.h"
#include "filter/shapes/PolylineGeometry.h"
#include "filter/platform/FilterAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
using Pts = std::vector<ShapeVertex>;

Pts P(std::initializer_list<std::pair<double, double>> xy)
{
    Pts r;
    for (auto& p : xy)
        r.emplace_back(p.first, p.second);
    return r;
}

} // namespace

TEST(EllipseGeometry, PointAndAngles)
{
    EllipseGeometry e;
    e.a = 2;
    e.b = 1;
    double x, y;
    // The angle is the direction seen from the centre, not the ellipse's parameter. At 45 degrees
    // x equals y, and x * x / 4 + x * x = 1 gives x = sqrt(0.8) = 0.894427; the matching parameter
    // is atan(2).
    e.PointAtAngle(kPi / 4, x, y);
    EXPECT_NEAR(x, 0.894427, 1e-6);
    EXPECT_NEAR(y, 0.894427, 1e-6);
    e.PointAtAngle(kPi / 2, x, y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, 1.0, 1e-12);
    EXPECT_NEAR(e.ToParamAngle(kPi / 4), std::atan(2.0), 1e-6);
}

TEST(EllipseGeometry, HugeAnglesDoNotLoop)
{
    EllipseGeometry e;
    e.a = 10;
    e.b = 5;
    // Neighbouring doubles are 128 apart at this size, so adding or subtracting 2 pi changes
    // nothing and a loop that normalises that way would never finish. For the same reason begin +
    // 1.0 below equals begin.
    e.begin = 1e18;
    double x, y;
    e.PointAtAngle(1e300, x, y); // must return
    EXPECT_TRUE(std::isfinite(x));
    double ang = e.AngleOfPoint(10, 0);
    EXPECT_GE(ang, e.begin - 1e3);
    EXPECT_TRUE(std::isfinite(e.ToParamAngle(-1e250)));
    e.end = e.begin + 1.0;
    Pts out = e.LocalOutline(1.0, false); // bounded work whatever the magnitude
    EXPECT_LE(out.size(), 4010u);
}

TEST(EllipseGeometry, CircleOutlineCounts)
{
    EllipseGeometry e;
    e.a = e.b = 1000;
    e.begin = kPi / 4;
    e.end = 2.25 * kPi;
    Pts out = e.LocalOutline(50, true);
    ASSERT_EQ(out.size(), 127u);
    EXPECT_NEAR(out[0].x, 707.107, 1e-3);
    EXPECT_NEAR(out[0].y, 707.107, 1e-3);
    EXPECT_TRUE(PolylineGeometry::Same(out.front(), out.back()));

    e.a = e.b = 40;
    out = e.LocalOutline(50, true);
    ASSERT_EQ(out.size(), 6u);
    // The radius of 40 is smaller than the unit of 50. The outline goes on in steps of 80 degrees,
    // and a last one of 40 closes it on the start.
    const double deg[] = {45, 125, 205, 285, 5, 45};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(out[i].x, 40 * std::cos(deg[i] * kPi / 180), 1e-9) << i;
        EXPECT_NEAR(out[i].y, 40 * std::sin(deg[i] * kPi / 180), 1e-9) << i;
    }
}

TEST(EllipseGeometry, QuarterArcs)
{
    EllipseGeometry e;
    e.a = e.b = 1000;
    e.begin = 0;
    e.end = kPi / 2;
    Pts out = e.LocalOutline(50, false);
    // A quarter turn holds about 31.4 steps of asin(0.05), so 32 steps and 33 points. The first
    // step rises by 1000 * 0.05 = 50.
    ASSERT_EQ(out.size(), 33u);
    EXPECT_NEAR(out[1].x, 998.749, 1e-3);
    EXPECT_NEAR(out[1].y, 50.0, 1e-3);
    EXPECT_NEAR(out.back().x, 0.0, 1e-9);
    EXPECT_NEAR(out.back().y, 1000.0, 1e-9);
    e.begin = kPi / 2;
    e.end = 0;
    // Runs clockwise from the top, which gives the mirror image of the arc above with x and y
    // exchanged.
    e.deasil = 1;
    out = e.LocalOutline(50, false);
    ASSERT_EQ(out.size(), 33u);
    EXPECT_NEAR(out[1].x, 50.0, 1e-3);
    EXPECT_NEAR(out[1].y, 998.749, 1e-3);
}

TEST(EllipseGeometry, ImageAxesOfScaledAndShearedEllipse)
{
    // Every point of the image must lie on the ellipse the axes describe.
    struct Case { double a, b, rho, m00, m01, m10, m11; };
    const Case cases[] = {
        {10, 5, 0.3, 1, 0.7, 0, 1},  {10, 5, 0.3, 1, 0, -0.4, 1}, {10, 5, 1.1, 2, 0, 0, 3},
        {7, 7, 0, 1, 2, 0, 1},       {9, 2, -0.5, -1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        double A, B, R;
        EllipseGeometry::ImageAxes(c.a, c.b, c.rho, c.m00, c.m01, c.m10, c.m11, A, B, R);
        EXPECT_GE(A, B);
        // An axis looks the same after half a turn, so a half-open range of length pi leaves one
        // value for each direction.
        EXPECT_GT(R, -kPi / 4);
        EXPECT_LE(R, 3 * kPi / 4);
        for (int i = 0; i < 36; ++i) {
            double t = i * kPi / 18;
            double lx = c.a * std::cos(t), ly = c.b * std::sin(t);
            double x = lx * std::cos(c.rho) - ly * std::sin(c.rho);
            double y = lx * std::sin(c.rho) + ly * std::cos(c.rho);
            double X = c.m00 * x + c.m01 * y, Y = c.m10 * x + c.m11 * y;
            // Turns the image point back by R into the axes' own frame, where the ellipse equation
            // must give 1.
            double u = X * std::cos(R) + Y * std::sin(R), v = -X * std::sin(R) + Y * std::cos(R);
            EXPECT_NEAR(u * u / (A * A) + v * v / (B * B), 1.0, 1e-9);
        }
    }
}

TEST(BezierGeometry, WorkedExamples)
{
    Pts two = P({{0, 0}, {1000, 1000}});
    EXPECT_EQ(BezierGeometry::Flatten(two, false, 50).size(), 2u);
    Pts line = P({{0, 0}, {1000, 0}, {2000, 0}});
    EXPECT_EQ(BezierGeometry::Flatten(line, false, 50).size(), 3u);

    Pts arch = P({{0, 0}, {1000, 1000}, {2000, 0}});
    Pts out = BezierGeometry::Flatten(arch, false, 50);
    ASSERT_EQ(out.size(), 17u);
    EXPECT_NEAR(out[1].x, 100.245, 1e-3);
    EXPECT_NEAR(out[1].y, 114.746, 1e-3);
    EXPECT_DOUBLE_EQ(out.back().x, 2000);
    EXPECT_DOUBLE_EQ(out.back().y, 0);

    Pts sq = P({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    out = BezierGeometry::Flatten(sq, true, 50);
    ASSERT_EQ(out.size(), 33u);
    EXPECT_NEAR(out[1].x, 86.472, 1e-3);
    // The negative y shows that a closed curve bulges outside the square of its given points.
    EXPECT_NEAR(out[1].y, -58.005, 1e-3);
}

TEST(BezierGeometry, BadInputEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Pts out;
    EXPECT_FALSE(BezierGeometry::FlattenSegment(out, {0, 0}, {nan, 0}, {1, 1}, {2, 0}, 50));
    // A non-finite control point is refused before anything is written, so out stays empty.
    EXPECT_FALSE(BezierGeometry::FlattenSegment(out, {0, 0}, {1, 0}, {1, inf}, {2, 0}, 50));
    EXPECT_TRUE(out.empty());
    // A unit of 0 or less never counts as flat: the depth bound ends the work.
    for (double unit : {0.0, -5.0}) {
        out.clear();
        EXPECT_TRUE(BezierGeometry::FlattenSegment(out, {0, 0}, {0, 100}, {100, 100}, {100, 0}, unit));
        // Each level of depth halves the pieces, so there are at most 2^kMaxDepth of them, with
        // one point each.
        EXPECT_LE(out.size(), size_t(1) << BezierGeometry::kMaxDepth);
        EXPECT_DOUBLE_EQ(out.back().x, 100);
    }
    EXPECT_TRUE(BezierGeometry::Flatten(P({{0, 0}, {nan, 1}, {2, 0}}), false, 50).empty());
    // Points that turn back onto themselves still end.
    Pts back = P({{0, 0}, {100, 0}, {0, 0}, {100, 0}});
    EXPECT_FALSE(BezierGeometry::Flatten(back, false, 1).empty());
}
