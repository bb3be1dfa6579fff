#include "nesting/NoFitPolygon.h"
#include "nesting/RegionArea.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// A star-shaped ring with random radii: concave in most of its vertices.
Path randomRing(std::mt19937 &rng, int vertices, double radius)
{
    std::uniform_real_distribution<double> r(0.25, 1.0);
    Path ring;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * kPi * i / vertices;
        const double k = r(rng) * radius;
        ring.emplace_back(std::llround(k * std::cos(a)), std::llround(k * std::sin(a)));
    }
    return ring;
}

void expectSameRegion(const Path &stationary, const Path &orbiter)
{
    const Path s = nesting::closedClockwise(stationary), o = nesting::closedClockwise(orbiter);
    const Paths fast = nesting::computeNoFitPolygon(s, o);
    const Paths swept = nesting::sweptNoFitPolygon(s, o);
    ASSERT_FALSE(swept.empty());
    ASSERT_FALSE(fast.empty());
    EXPECT_EQ(fast.size(), swept.size()) << "rings (outer and holes)";
    EXPECT_LE(nesting::clippedArea(fast, swept, ClipperLib::ctXor), nesting::regionArea(swept) * 1e-9);
    // Clockwise outer ring, closed, as libnest2d expects.
    EXPECT_FALSE(ClipperLib::Orientation(fast.front()));
    EXPECT_TRUE(fast.front().front() == fast.front().back());
}

} // namespace

TEST(NoFitPolygonTest, ConvolutionGivesTheSweptRegionOnRandomConcaveRings)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> count(3, 40);
    std::uniform_real_distribution<double> size(1e3, 4e8);
    for (int k = 0; k < 300; ++k) {
        SCOPED_TRACE(k);
        const Path a = randomRing(rng, count(rng), size(rng));
        const Path b = randomRing(rng, count(rng), size(rng));
        expectSameRegion(a, b);
    }
}

TEST(NoFitPolygonTest, HollowsAndStraightRunsGiveTheSweptRegion)
{
    // A U, a pocket with a narrow mouth that holds the square with room (a
    // hole in the no-fit polygon), a piece filling the U exactly, an L and
    // collinear and parallel edges on both sides.
    const Path u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const Path pocket{{0, 0}, {40, 0}, {40, 40}, {22, 40}, {22, 30}, {30, 30}, {30, 10}, {10, 10}, {10, 30}, {18, 30}, {18, 40}, {0, 40}};
    const Path square{{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    const Path filling{{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    const Path l{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}};
    const Path runs{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 20}, {0, 20}, {0, 10}};
    const std::vector<Path> shapes{u, pocket, square, filling, l, runs};
    for (const Path &a : shapes) {
        for (const Path &b : shapes) {
            for (ClipperLib::cInt scale : {1, 1000000}) {
                Path as = a, bs = b;
                for (auto &v : as)
                    v = {v.X * scale, v.Y * scale};
                for (auto &v : bs)
                    v = {v.X * scale, v.Y * scale};
                expectSameRegion(as, bs);
            }
        }
    }
}
