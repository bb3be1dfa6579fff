#include "nesting/RingBands.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using ClipperLib::IntPoint;
using ClipperLib::Path;

namespace {

// Every vertex, points on each edge and beside it, and random points over
// the ring's box and a little beyond: the bands must answer as Clipper does,
// and find the nearest edge as a walk over all edges does.
void expectClippersAnswers(const Path &ring, std::mt19937 &rng)
{
    const nesting::RingBands bands(ring);
    std::vector<IntPoint> points;
    ClipperLib::cInt minX = ring[0].X, maxX = minX, minY = ring[0].Y, maxY = minY;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const IntPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        minX = std::min(minX, a.X);
        maxX = std::max(maxX, a.X);
        minY = std::min(minY, a.Y);
        maxY = std::max(maxY, a.Y);
        points.push_back(a);
        const IntPoint mid((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        for (ClipperLib::cInt dx : {-1, 0, 1})
            for (ClipperLib::cInt dy : {-1, 0, 1})
                points.emplace_back(mid.X + dx, mid.Y + dy);
    }
    const ClipperLib::cInt mx = (maxX - minX) / 8 + 1, my = (maxY - minY) / 8 + 1;
    std::uniform_int_distribution<ClipperLib::cInt> x(minX - mx, maxX + mx), y(minY - my, maxY + my);
    for (int k = 0; k < 2000; ++k)
        points.emplace_back(x(rng), y(rng));
    for (const IntPoint &p : points)
        ASSERT_EQ(bands.pointIn(ring, p), ClipperLib::PointInPolygon(p, ring)) << p.X << ", " << p.Y;
    // The nearest edge through the bands is the nearest of all edges.
    for (const IntPoint &p : points) {
        long double nearest = std::numeric_limits<long double>::infinity();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const IntPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
            const long double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
            const long double u = std::clamp<long double>(len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0, 0, 1);
            const long double ex = a.X + u * dx - p.X, ey = a.Y + u * dy - p.Y;
            nearest = std::min(nearest, ex * ex + ey * ey);
        }
        const double got = bands.nearestSquared(ring.data(), ring.size(), p, std::numeric_limits<double>::infinity());
        ASSERT_NEAR(std::sqrt(got), std::sqrt(double(nearest)), 1e-6 * (1 + std::sqrt(double(nearest)))) << p.X << ", " << p.Y;
        // Bounded: the bound itself when no edge is nearer.
        ASSERT_EQ(bands.nearestSquared(ring.data(), ring.size(), p, double(nearest) * 0.5), double(nearest) * 0.5);
    }
}

} // namespace

TEST(RingBandsTest, AnswerAsClipperOnAxisParallelAndSlantedRings)
{
    std::mt19937 rng(7);
    const std::vector<Path> rings{
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, // a U: horizontal edges level with vertices
        {{0, 0}, {10, 0}, {10, 10}},                                                 // a triangle, one band
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}},                                        // clockwise
    };
    for (const Path &r : rings)
        expectClippersAnswers(r, rng);
}

TEST(RingBandsTest, AnswerAsClipperOnLargeStarsWhereTheCrossProductRounds)
{
    // Engine-sized coordinates (some 10^9): Clipper's double cross product
    // rounds there, and the bands must round the same way.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> r(0.25, 1.0);
    for (int vertices : {5, 17, 64, 301}) {
        Path ring;
        for (int i = 0; i < vertices; ++i) {
            const double a = 2 * kPi * i / vertices, k = r(rng) * 1.7e9;
            ring.emplace_back(std::llround(3.1e9 + k * std::cos(a)), std::llround(-2.3e9 + k * std::sin(a)));
        }
        expectClippersAnswers(ring, rng);
    }
}

TEST(RingBandsTest, FewerThanThreeVerticesHoldNothing)
{
    const Path line{{0, 0}, {10, 10}};
    EXPECT_EQ(nesting::RingBands(line).pointIn(line, {5, 5}), 0);
    EXPECT_EQ(nesting::RingBands().pointIn({}, {0, 0}), 0);
}
