#include "nesting/OverlapRepair.h"
#include "nesting/OverlapSeparator.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using nesting::OverlapRepair;
using nesting::StripPlacer;

namespace {

Path block(cInt w, cInt h)
{
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// A U as wide as the strip, open at the top (its hollow 10 wide, 20 deep),
// a block beside it, and a small square that fits the hollow only.
const Path kHollowU{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
const std::vector<Path> kRepairShapes{kHollowU, block(30, 30), block(8, 8)};
constexpr cInt kRepairWidth = 30;

std::vector<ClipperLib::IntRect> repairBoxes()
{
    std::vector<ClipperLib::IntRect> out;
    for (const Path &s : kRepairShapes)
        out.push_back(nesting::boundsOf(s));
    return out;
}

double repairOverlapArea(const OverlapRepair::Layout &layout)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            const StripPlacer::Placed &a = layout[i], &b = layout[j];
            sum += nesting::clippedArea({nesting::moved(kRepairShapes[std::size_t(a.shape)], a.at.X, a.at.Y)},
                                        {nesting::moved(kRepairShapes[std::size_t(b.shape)], b.at.X, b.at.Y)}, ClipperLib::ctIntersection);
        }
    return sum;
}

} // namespace

// The smaller of each overlapping pair (the later one of equal pieces) and
// every piece sticking out, each once, the largest first.
TEST(OverlapRepairTest, TakesOutTheSmallerOfEachPairAndThoseOutside)
{
    const StripPlacer placer(kRepairShapes, false, kRepairWidth);
    const OverlapRepair repair(placer, {{0}, {1}, {2}, {2}}, {5.0, 3.0, 3.0, 9.0});
    struct Case
    {
        const char *what;
        std::vector<OverlapRepair::Pair> pairs;
        std::vector<std::size_t> outside, expected;
    };
    const Case cases[] = {
        {"none", {}, {}, {}},
        {"one pair either way round", {{3, 0}}, {}, {0}},
        {"equal areas: the later", {{2, 1}}, {}, {2}},
        {"a piece in two pairs once", {{0, 1}, {1, 3}}, {}, {1}},
        {"outside and overlapping, largest first", {{0, 1}, {1, 2}, {3, 0}}, {3}, {3, 0, 1, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(repair.takenOut(c.pairs, c.outside), c.expected) << c.what;
}

// A square pushed into the U and the block: the separator's collisions name
// both pairs, and put back it lands in the U's hollow, the only room within
// the strip, where Clipper finds no overlap left.
TEST(OverlapRepairTest, APieceStuckBetweenTwoGoesIntoAHoleElsewhere)
{
    const StripPlacer placer(kRepairShapes, false, kRepairWidth);
    nesting::OverlapSeparator separator(placer, {{0}, {1}, {2}}, repairBoxes(), repairBoxes(), kRepairWidth, 1);
    OverlapRepair::Layout layout{{0, {0, 0}}, {1, {30, 0}}, {2, {25, 5}}};
    ASSERT_GT(repairOverlapArea(layout), 0.0);

    std::vector<OverlapRepair::Pair> pairs;
    std::vector<std::size_t> outside;
    separator.collisions(layout, 60, pairs, outside);
    const std::vector<OverlapRepair::Pair> both{{0, 2}, {1, 2}};
    EXPECT_EQ(pairs, both);
    EXPECT_TRUE(outside.empty());

    const OverlapRepair repair(placer, {{0}, {1}, {2}}, {700.0, 900.0, 64.0});
    const std::vector<std::size_t> out = repair.takenOut(pairs, outside);
    ASSERT_TRUE(repair.repair(layout, out, 60, [] { return false; }));
    EXPECT_EQ(layout[2].at, IntPoint(10, 10));
    EXPECT_EQ(layout[0].at, IntPoint(0, 0));
    EXPECT_EQ(layout[1].at, IntPoint(30, 0));
    EXPECT_EQ(repairOverlapArea(layout), 0.0);
    separator.collisions(layout, 60, pairs, outside);
    EXPECT_TRUE(pairs.empty());
}

// The block sticks out of a strip 50 long; put back, it fits nowhere within
// it: the repair fails and leaves the layout as it was.
TEST(OverlapRepairTest, NoRoomWithinTheStripLeavesTheLayoutAsItWas)
{
    const StripPlacer placer(kRepairShapes, false, kRepairWidth);
    nesting::OverlapSeparator separator(placer, {{0}, {1}, {2}}, repairBoxes(), repairBoxes(), kRepairWidth, 1);
    const OverlapRepair::Layout before{{0, {0, 0}}, {1, {30, 0}}, {2, {10, 10}}};
    std::vector<OverlapRepair::Pair> pairs;
    std::vector<std::size_t> outside;
    separator.collisions(before, 50, pairs, outside);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(outside, std::vector<std::size_t>{1});

    const OverlapRepair repair(placer, {{0}, {1}, {2}}, {700.0, 900.0, 64.0});
    OverlapRepair::Layout layout = before;
    EXPECT_FALSE(repair.repair(layout, repair.takenOut(pairs, outside), 50, [] { return false; }));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].shape, before[i].shape);
        EXPECT_EQ(layout[i].at, before[i].at);
    }
}
