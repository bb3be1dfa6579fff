#include "nesting/LayoutReinsertion.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripEndTrim.h"
#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using nesting::LayoutReinsertion;
using nesting::StripEndTrim;
using nesting::StripPlacer;

namespace {

Path trimBlock(cInt w, cInt h)
{
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// A U as wide as the strip (30), its hollow 10 wide and 20 deep, a block of
// 30 and squares of 8 and 12: only the small square fits the hollow.
const std::vector<Path> kTrimShapes{{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, trimBlock(30, 30),
                                    trimBlock(8, 8), trimBlock(12, 12)};

std::vector<ClipperLib::IntRect> trimExtents()
{
    std::vector<ClipperLib::IntRect> out;
    for (const Path &s : kTrimShapes)
        out.push_back(nesting::boundsOf(s));
    return out;
}

cInt usedLength(const StripEndTrim::Layout &layout)
{
    cInt right = 0;
    for (const StripPlacer::Placed &p : layout)
        right = std::max(right, p.at.X + nesting::boundsOf(kTrimShapes[std::size_t(p.shape)]).right);
    return right;
}

} // namespace

// The square at the end goes into the U's hollow and the strip ends with the
// block; the block itself finds no room further left, so it stays.
TEST(StripEndTrimTest, ThePieceAtTheEndMovesIntoAHole)
{
    const StripPlacer placer(kTrimShapes, false, 30);
    const LayoutReinsertion reinsertion(placer, {{0}, {1}, {2}}, {700.0, 900.0, 64.0});
    const StripEndTrim trim(reinsertion, trimExtents(), 4);
    StripEndTrim::Layout layout{{0, {0, 0}}, {1, {30, 0}}, {2, {60, 0}}};
    ASSERT_TRUE(trim.trim(layout, [] { return false; }));
    EXPECT_EQ(usedLength(layout), 60);
    EXPECT_EQ(layout[2].at, IntPoint(10, 10));
    EXPECT_EQ(layout[1].at, IntPoint(30, 0));
}

// A square too large for the hollow: nothing shorter, the layout as it was.
TEST(StripEndTrimTest, NoRoomFurtherLeftLeavesTheLayout)
{
    const StripPlacer placer(kTrimShapes, false, 30);
    const LayoutReinsertion reinsertion(placer, {{0}, {1}, {3}}, {700.0, 900.0, 144.0});
    const StripEndTrim trim(reinsertion, trimExtents(), 4);
    const StripEndTrim::Layout before{{0, {0, 0}}, {1, {30, 0}}, {3, {60, 0}}};
    StripEndTrim::Layout layout = before;
    EXPECT_FALSE(trim.trim(layout, [] { return false; }));
    for (std::size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ(layout[i].at, before[i].at);
}

// Stopped before it could place anything: no exception, the layout as it was.
TEST(StripEndTrimTest, AStopLeavesTheLayoutAsItWas)
{
    const StripPlacer placer(kTrimShapes, false, 30);
    const LayoutReinsertion reinsertion(placer, {{0}, {1}, {2}}, {700.0, 900.0, 64.0});
    const StripEndTrim trim(reinsertion, trimExtents(), 4);
    StripEndTrim::Layout layout{{0, {0, 0}}, {1, {30, 0}}, {2, {60, 0}}};
    EXPECT_FALSE(trim.trim(layout, [] { return true; }));
    EXPECT_EQ(layout[2].at, IntPoint(60, 0));
}
