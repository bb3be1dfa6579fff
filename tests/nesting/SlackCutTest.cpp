#include "nesting/SlackCut.h"
#include "nesting/PlacementCheck.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using nesting::SlackCut;
using nesting::StripPlacer;

namespace {

const Path kCell{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
constexpr cInt kWidth = 90;

// Three rows of squares 30 wide in a strip 90 high, at the given x each.
SlackCut::Layout rows(const std::vector<std::vector<cInt>> &xs)
{
    SlackCut::Layout layout;
    for (std::size_t row = 0; row < xs.size(); ++row)
        for (cInt x : xs[row])
            layout.push_back({0, IntPoint(x, cInt(row) * 30)});
    return layout;
}

// Four columns, the first two and the last two touching, with a gap of 20,
// 25 and 22 (by row) between them.
SlackCut::Layout columns()
{
    return rows({{0, 30, 80, 110}, {0, 30, 85, 115}, {0, 30, 82, 112}});
}

// Gaps of 20 in every row, no two at the same x: no straight split is free.
SlackCut::Layout staircase()
{
    return rows({{0, 30, 80, 110}, {0, 30, 60, 110}, {0, 50, 80, 110}});
}

// A straight split: the squares whose middle lies right of it move.
SlackCut::Moves rightOf(const SlackCut::Layout &layout, cInt split)
{
    SlackCut::Moves moves;
    for (const StripPlacer::Placed &p : layout)
        moves.push_back(p.at.X + 15 > split);
    return moves;
}

nesting::PlacementCheckReport clipperCheck(const SlackCut::Layout &layout)
{
    std::vector<nesting::PlacedOutline> placed;
    for (const StripPlacer::Placed &p : layout) {
        const Path outline = nesting::moved(kCell, p.at.X, p.at.Y);
        placed.push_back({outline, nesting::overlapGuard(outline)});
    }
    return nesting::checkPlacement(placed, kWidth);
}

cInt lengthOf(const SlackCut::Layout &layout)
{
    cInt right = 0;
    for (const StripPlacer::Placed &p : layout)
        right = std::max(right, p.at.X + 30);
    return right;
}

class SlackCutTest : public ::testing::Test
{
protected:
    const StripPlacer placer{{kCell}, false, kWidth};
    const SlackCut cut{placer, {nesting::boundsOf(kCell)}, {nesting::boundsOf(kCell)}};
};

} // namespace

// A straight split through the gap makes no overlap, one through touching
// pieces as much as the cut per row, one left of every piece moves them all
// out of the strip, and one right of every piece leaves them all past its
// new end.
TEST_F(SlackCutTest, OverlapMadeBySplits)
{
    const SlackCut::Layout layout = columns();
    ASSERT_TRUE(clipperCheck(layout).sound());
    const cInt length = lengthOf(layout);
    struct Case
    {
        cInt split, by;
        double made;
    };
    const Case cases[] = {
        {70, 20, 0.0}, {70, 22, 2.0}, {70, 24, 6.0}, {40, 20, 60.0}, {110, 20, 60.0}, {10, 20, 60.0}, {150, 20, 52.0}, // rows end 20, 17 and 15 past 125
    };
    for (const Case &c : cases) {
        const SlackCut::Moves moves = rightOf(layout, c.split);
        EXPECT_EQ(cut.overlapMade(layout, moves, c.by, length - c.by, 1e9), c.made) << c.split << " " << c.by;
        const SlackCut::Layout shorter = cut.shifted(layout, moves, c.by);
        EXPECT_EQ(clipperCheck(shorter).sound() && lengthOf(shorter) <= length - c.by, c.made == 0.0) << c.split << " " << c.by;
    }
    EXPECT_EQ(cut.overlapMade(layout, rightOf(layout, 40), 20, length - 20, 25.0), 25.0);
}

// The least overlapping choice finds the gaps whether they line up or not;
// the shorter layout is free of overlap as Clipper checks it and shorter
// by the cut. Wider than the gaps, it overlaps by no more than the best
// straight split does.
TEST_F(SlackCutTest, LeastOverlappingFollowsTheGaps)
{
    for (const SlackCut::Layout &layout : {columns(), staircase()}) {
        const cInt length = lengthOf(layout);
        for (cInt by = 4; by <= 40; by += 4) {
            const SlackCut::Moves moves = cut.leastOverlapping(layout, by, length - by);
            const double made = cut.overlapMade(layout, moves, by, length - by, 1e9);
            double straight = 1e9;
            for (cInt split = 0; split <= length; ++split)
                straight = std::min(straight, cut.overlapMade(layout, rightOf(layout, split), by, length - by, 1e9));
            EXPECT_LE(made, straight) << by;
            const SlackCut::Layout shorter = cut.shifted(layout, moves, by);
            EXPECT_EQ(lengthOf(shorter), length - by) << by;
            if (by <= 20) {
                EXPECT_EQ(made, 0.0) << by;
                EXPECT_TRUE(clipperCheck(shorter).sound()) << by;
            }
        }
    }
    // Every straight split of the staircase overlaps: only the cut through
    // the gaps of each row is free.
    const SlackCut::Layout layout = staircase();
    for (cInt split = 0; split <= 140; ++split)
        EXPECT_GT(cut.overlapMade(layout, rightOf(layout, split), 20, 120, 1e9), 0.0) << split;
}

// The overlap made is positive exactly where Clipper finds the shifted
// layout overlapping (deeper than the unit it allows), out of the strip or
// no shorter by the cut, over every split and cut on a grid.
TEST_F(SlackCutTest, OverlapMadeAgreesWithClipper)
{
    int overlapping = 0, clear = 0;
    for (const SlackCut::Layout &layout : {columns(), staircase()})
        for (cInt split = 4; split < 140; split += 3)
            for (cInt by = 2; by <= 15; by += 2) {
                const SlackCut::Moves moves = rightOf(layout, split);
                const bool made = cut.overlapMade(layout, moves, by, lengthOf(layout) - by, 1e9) > 0.0;
                const SlackCut::Layout shorter = cut.shifted(layout, moves, by);
                EXPECT_EQ(made, !clipperCheck(shorter).sound() || lengthOf(shorter) > lengthOf(layout) - by) << split << " " << by;
                (made ? overlapping : clear) += 1;
            }
    EXPECT_GT(overlapping, 50);
    EXPECT_GT(clear, 50);
}
