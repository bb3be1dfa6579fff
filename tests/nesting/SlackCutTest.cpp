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

// Four columns of three squares in a strip 90 high: the first two and the
// last two touching, with a gap of 20, 25 and 22 (by row) between them.
SlackCut::Layout columns()
{
    const cInt third[3] = {80, 85, 82};
    SlackCut::Layout layout;
    for (cInt row = 0; row < 3; ++row) {
        const cInt y = row * 30;
        for (cInt x : {cInt(0), cInt(30), third[row], third[row] + 30})
            layout.push_back({0, IntPoint(x, y)});
    }
    return layout;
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

} // namespace

// Offered splits across the touching columns and across the gap, the cut
// goes through the gap: the shorter layout is free of overlap as Clipper
// checks it. A cut wider than the narrowest gap still splits there, where
// it overlaps least.
TEST(SlackCutTest, SplitsWhereTheColumnHasAGap)
{
    const StripPlacer placer({kCell}, false, kWidth);
    const SlackCut cut(placer, {nesting::boundsOf(kCell)}, {nesting::boundsOf(kCell)});
    const SlackCut::Layout layout = columns();
    ASSERT_TRUE(clipperCheck(layout).sound());
    struct Case
    {
        std::vector<cInt> splits;
        cInt by;
        cInt expected;
        double overlap;
    };
    const Case cases[] = {
        {{40, 70, 110}, 20, 70, 0.0},
        {{110, 40, 70}, 20, 70, 0.0},
        {{70, 40}, 20, 70, 0.0},
        {{40, 110}, 20, 40, 60.0}, // no gap offered: both overlap alike, the first kept
        {{40, 75, 110}, 24, 75, 6.0}, // rows 1 and 3 overlap by 4 and 2, the others 72
    };
    for (const Case &c : cases) {
        const cInt split = cut.bestSplit(layout, c.splits, c.by);
        EXPECT_EQ(split, c.expected) << c.by;
        const SlackCut::Layout shorter = cut.shifted(layout, split, c.by);
        EXPECT_EQ(lengthOf(shorter), lengthOf(layout) - c.by);
        EXPECT_EQ(clipperCheck(shorter).sound(), c.overlap == 0.0) << c.by;
    }
    EXPECT_EQ(cut.overlapMade(layout, 70, 20, 1e9), 0.0);
    EXPECT_EQ(cut.overlapMade(layout, 70, 22, 1e9), 2.0);
    EXPECT_EQ(cut.overlapMade(layout, 40, 20, 1e9), 60.0);
}

// The overlap made is positive exactly where Clipper finds the shifted
// layout overlapping (deeper than the unit it allows), over every split
// and cut on a grid.
TEST(SlackCutTest, OverlapMadeAgreesWithClipper)
{
    const StripPlacer placer({kCell}, false, kWidth);
    const SlackCut cut(placer, {nesting::boundsOf(kCell)}, {nesting::boundsOf(kCell)});
    const SlackCut::Layout layout = columns();
    int overlapping = 0, clear = 0;
    for (cInt split = 16; split < 140; split += 3)
        for (cInt by = 2; by <= 15; by += 2) {
            const bool made = cut.overlapMade(layout, split, by, 1e9) > 0.0;
            EXPECT_EQ(made, !clipperCheck(cut.shifted(layout, split, by)).sound()) << split << " " << by;
            (made ? overlapping : clear) += 1;
        }
    EXPECT_GT(overlapping, 50);
    EXPECT_GT(clear, 50);
}

// A bound ends the sum early, at the bound.
TEST(SlackCutTest, SumEndsAtTheBound)
{
    const StripPlacer placer({kCell}, false, kWidth);
    const SlackCut cut(placer, {nesting::boundsOf(kCell)}, {nesting::boundsOf(kCell)});
    EXPECT_EQ(cut.overlapMade(columns(), 40, 20, 25.0), 25.0);
    EXPECT_EQ(cut.overlapMade(SlackCut::Layout(), 40, 20, 25.0), 0.0);
}
