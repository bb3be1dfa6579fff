#include "nesting/RingBands.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using ClipperLib::IntPoint;
using ClipperLib::Path;

namespace {

// Every vertex, points on each edge and beside it, and random points over
// the ring's box and a little beyond: the bands must answer as Clipper does.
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
