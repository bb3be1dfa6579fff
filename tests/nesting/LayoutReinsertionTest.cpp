#include "nesting/LayoutReinsertion.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using nesting::LayoutReinsertion;
using nesting::StripPlacer;

namespace {

Path block(cInt w, cInt h)
{
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// A U as wide as the strip, open at the top (its hollow 10 wide, 20 deep),
// a block beside it, a small square that fits the hollow only and a bar
// that fits it upright only.
const Path kHollowU{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
const std::vector<Path> kReinsertShapes{kHollowU, block(30, 30), block(8, 8), block(20, 8), block(8, 20)};
constexpr cInt kReinsertWidth = 30;

double sharedArea(const LayoutReinsertion::Layout &layout)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            const StripPlacer::Placed &a = layout[i], &b = layout[j];
            sum += nesting::clippedArea({nesting::moved(kReinsertShapes[std::size_t(a.shape)], a.at.X, a.at.Y)},
                                        {nesting::moved(kReinsertShapes[std::size_t(b.shape)], b.at.X, b.at.Y)},
                                        ClipperLib::ctIntersection);
        }
    return sum;
}

} // namespace

// A square and a bar pushed into the U and the block, taken out and put back
// within the strip: the bar (larger) upright into the hollow, the square
// beyond the block, the others where they were; Clipper finds no overlap.
TEST(LayoutReinsertionTest, PiecesTakenOutGoWhereThereIsRoom)
{
    const StripPlacer placer(kReinsertShapes, false, kReinsertWidth);
    const LayoutReinsertion reinsertion(placer, {{0}, {1}, {2}, {3, 4}}, {700.0, 900.0, 64.0, 160.0});
    LayoutReinsertion::Layout layout{{0, {0, 0}}, {1, {30, 0}}, {2, {25, 5}}, {3, {20, 20}}};
    ASSERT_GT(sharedArea(layout), 0.0);
    ASSERT_TRUE(reinsertion.reinsert(layout, {2, 3}, 68, [] { return false; }));
    EXPECT_EQ(layout[3].shape, 4);
    EXPECT_EQ(layout[3].at, IntPoint(10, 10));
    EXPECT_EQ(layout[2].at, IntPoint(60, 0));
    EXPECT_EQ(layout[0].at, IntPoint(0, 0));
    EXPECT_EQ(layout[1].at, IntPoint(30, 0));
    EXPECT_EQ(sharedArea(layout), 0.0);
}

// One too many for the strip: the square finds no room within 60 once the
// bar has the hollow, and the layout stays as it was.
TEST(LayoutReinsertionTest, NoRoomForOneLeavesTheLayoutAsItWas)
{
    const StripPlacer placer(kReinsertShapes, false, kReinsertWidth);
    const LayoutReinsertion reinsertion(placer, {{0}, {1}, {2}, {3, 4}}, {700.0, 900.0, 64.0, 160.0});
    const LayoutReinsertion::Layout before{{0, {0, 0}}, {1, {30, 0}}, {2, {25, 5}}, {3, {20, 20}}};
    LayoutReinsertion::Layout layout = before;
    EXPECT_FALSE(reinsertion.reinsert(layout, {2, 3}, 60, [] { return false; }));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].shape, before[i].shape);
        EXPECT_EQ(layout[i].at, before[i].at);
    }
}
