/*
 * Checks the circles that InscribedCircles packs into a ring, and the overlap depth it derives
 * from them for two pieces at an offset. The expected values come from plain calculations here:
 * distances to every edge, a separate quarter turn, and a comparison of every pair of circles. The
 * rings range from a square to bent and concave outlines, degenerate ones and one of very many
 * vertices.
 */
#include "nesting/InscribedCircles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using nesting::InscribedCircles;

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;

// Projects the point on the edge's line and clamps to its ends; an edge of no length counts as the
// point a. For the edge (0, 0) to (10, 0) and the point (13, 4), u = 1.3 becomes 1 and the
// distance is hypot(3, 4) = 5.
double distanceToEdge(const IntPoint &a, const IntPoint &b, double px, double py)
{
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((px - double(a.X)) * dx + (py - double(a.Y)) * dy) / len2 : 0.0;
    u = std::min(1.0, std::max(0.0, u));
    return std::hypot(double(a.X) + u * dx - px, double(a.Y) + u * dy - py);
}

// Each circle inside the ring and clear of the others, the largest first.
void expectInsideAndApart(const InscribedCircles &c, const Path &ring)
{
    const auto &list = c.circles();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto &a = list[i];
        // PointInPolygon gives 1 only strictly inside, 0 outside and -1 on the outline, so a
        // centre on an edge fails too.
        EXPECT_EQ(ClipperLib::PointInPolygon(a.centre, ring), 1);
        for (std::size_t k = 0; k < ring.size(); ++k)
            EXPECT_GE(distanceToEdge(ring[k], ring[(k + 1) % ring.size()], double(a.centre.X), double(a.centre.Y)), a.radius);
        // Looking only at earlier circles takes each pair once and checks the falling order of
        // radii as well.
        for (std::size_t j = 0; j < i; ++j) {
            const auto &b = list[j];
            EXPECT_GE(b.radius, a.radius);
            EXPECT_GE(std::hypot(double(a.centre.X - b.centre.X), double(a.centre.Y - b.centre.Y)), a.radius + b.radius - 1e-9);
        }
    }
}

// Each quarter takes (x, y) to (-y, x), so (1000, 0) becomes (0, 1000) and then (-1000, 0); on
// integers this is exact.
Path turned(const Path &ring, int quarters)
{
    Path out;
    for (IntPoint v : ring) {
        for (int k = 0; k < quarters; ++k)
            v = IntPoint(-v.Y, v.X);
        out.push_back(v);
    }
    return out;
}

const Path kSquare{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
const Path kEll{{0, 0}, {2000, 0}, {2000, 500}, {500, 500}, {500, 2000}, {0, 2000}};
const Path kYou{{0, 0}, {3000, 0}, {3000, 3000}, {2000, 3000}, {2000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}};
// A thin strip bent twice, clockwise: orientation must not matter.
const Path kBentStrip{{0, 0}, {0, 150}, {2000, 150}, {2000, 1150}, {3000, 1150}, {3000, 1000}, {2150, 1000}, {2150, 0}};

} // namespace

TEST(InscribedCirclesTest, CirclesLieInsideTheRingAndApartInEveryTurn)
{
    for (const Path &ring : {kSquare, kEll, kYou, kBentStrip}) {
        const InscribedCircles circles(ring, 8, 20.0);
        ASSERT_FALSE(circles.circles().empty());
        EXPECT_LE(circles.circles().size(), 8u);
        expectInsideAndApart(circles, ring);
        for (int q = 1; q < 4; ++q)
            expectInsideAndApart(circles.turned(q), turned(ring, q));
    }
}

TEST(InscribedCirclesTest, ASquaresFirstCircleIsNearlyItsIncircle)
{
    const InscribedCircles circles(kSquare, 1, 1.0);
    ASSERT_EQ(circles.circles().size(), 1u);
    // The exact incircle has radius 500 about (500, 500); a twentieth of the radius is allowed as
    // error.
    EXPECT_NEAR(circles.circles()[0].radius, 500.0, 25.0);
    EXPECT_NEAR(double(circles.circles()[0].centre.X), 500.0, 25.0);
    EXPECT_NEAR(double(circles.circles()[0].centre.Y), 500.0, 25.0);
}

TEST(InscribedCirclesTest, OverlapDepthBoundsTheTranslationThatClearsFromBelow)
{
    // Two unit squares side by side, the second pushed back by d: it must
    // move d to clear, and the circles say at most that, 0 once clear.
    const InscribedCircles circles(kSquare, 8, 20.0);
    struct Case
    {
        IntPoint offset;
        double clearing;
    };
    // The clearing move is the smaller of the overlaps along x and y: at (300, 700) these are 700
    // and 300, so 300; at (1200, 300) the squares are already apart.
    for (const Case &c : {Case{{1000, 0}, 0.0}, Case{{1200, 300}, 0.0}, Case{{900, 0}, 100.0}, Case{{500, 0}, 500.0},
                          Case{{0, 0}, 1000.0}, Case{{300, 700}, 300.0}}) {
        const double depth = circles.overlapDepth(circles, c.offset);
        EXPECT_LE(depth, c.clearing) << c.offset.X << "," << c.offset.Y;
        // The circles leave parts of the square uncovered, so only the upper bound is asked
        // everywhere. This lower one, for deep overlaps, keeps a depth that is always 0 from
        // passing.
        if (c.clearing >= 500.0)
            EXPECT_GT(depth, 0.5 * c.clearing) << c.offset.X << "," << c.offset.Y;
    }
}

// The depth skips pairs that cannot be the deepest; what it gives is still,
// to the bit, the deepest overlap of every pair of circles, at offsets
// from deep overlap to just clear, in every turn.
TEST(InscribedCirclesTest, OverlapDepthIsTheDeepestPairsToTheBit)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<ClipperLib::cInt> offset(-2500, 2500);
    int overlapping = 0;
    for (const Path &ring : {kSquare, kEll, kYou, kBentStrip})
        for (const Path &other : {kEll, kYou, kBentStrip})
            for (int q = 0; q < 4; ++q) {
                const InscribedCircles a(ring, 8, 20.0), b = InscribedCircles(other, 8, 20.0).turned(q);
                for (int k = 0; k < 200; ++k) {
                    // The offset moves the second piece's circles; the first piece stays where it
                    // is.
                    const IntPoint at(offset(rng), offset(rng));
                    double deepest = 0.0;
                    for (const auto &x : a.circles())
                        for (const auto &y : b.circles()) {
                            const double sum = x.radius + y.radius;
                            const double dx = double(y.centre.X + at.X) - double(x.centre.X), dy = double(y.centre.Y + at.Y) - double(x.centre.Y);
                            const double d2 = dx * dx + dy * dy;
                            // Written with a plain square root because the comparison below allows
                            // no difference, and std::hypot may round otherwise.
                            if (d2 < sum * sum)
                                deepest = std::max(deepest, sum - std::sqrt(d2));
                        }
                    // Of the 4 * 3 * 4 * 200 = 9600 offsets, more than a quarter, 2400, must
                    // overlap.
                    overlapping += deepest > 0.0 ? 1 : 0;
                    ASSERT_EQ(a.overlapDepth(b, at), deepest) << q << " at " << at.X << "," << at.Y;
                }
            }
    // Many offsets overlap somewhere: the pairs are compared, not only zeros.
    EXPECT_GT(overlapping, 4 * 3 * 4 * 200 / 4);
}

TEST(InscribedCirclesTest, DegenerateRingsHaveNoCircles)
{
    // No points, two points, three in a line, and a triangle with no integer point strictly
    // inside, so no place for a centre.
    for (const Path &ring : {Path{}, Path{{0, 0}, {10, 0}}, Path{{0, 0}, {10, 0}, {20, 0}}, Path{{0, 0}, {1, 0}, {1, 1}}}) {
        const InscribedCircles circles(ring, 8, 0.0);
        EXPECT_TRUE(circles.circles().empty());
        // With no circles on one side the depth is 0, even at an offset where the pieces coincide.
        EXPECT_EQ(circles.overlapDepth(InscribedCircles(kSquare, 8, 20.0), IntPoint(0, 0)), 0.0);
    }
}

TEST(InscribedCirclesTest, ALongRingGetsItsCirclesToo)
{
    // A round piece of 40,000 vertices: the largest circle is nearly its own.
    Path ring;
    const int n = 40000;
    // Neighbouring vertices lie about 157 units apart on a radius of 1e6, so rounding to integers
    // barely changes the outline.
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        ring.emplace_back(ClipperLib::cInt(std::llround(1e6 * std::cos(a))), ClipperLib::cInt(std::llround(1e6 * std::sin(a))));
    }
    const InscribedCircles circles(ring, 8, 1e4);
    ASSERT_FALSE(circles.circles().empty());
    EXPECT_GT(circles.circles()[0].radius, 0.8e6);
    expectInsideAndApart(circles, ring);
}
