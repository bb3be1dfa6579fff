#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

using nesting::StripPlacer;

namespace {

ClipperLib::Path square(ClipperLib::cInt side)
{
    return {{0, 0}, {side, 0}, {side, side}, {0, side}};
}

std::vector<ClipperLib::IntPoint> placed(const StripPlacer &placer, const std::vector<std::vector<int>> &choices)
{
    std::vector<StripPlacer::Placed> out;
    EXPECT_TRUE(placer.place(choices, out, [] { return false; }));
    std::vector<ClipperLib::IntPoint> at;
    for (const StripPlacer::Placed &p : out)
        at.push_back(p.at);
    return at;
}

} // namespace

TEST(StripPlacerTest, SquaresFillTheWidthBeforeTheLength)
{
    const StripPlacer placer({square(10)}, true, 20);
    const std::vector<ClipperLib::IntPoint> expected{{0, 0}, {0, 10}, {10, 0}};
    EXPECT_EQ(placed(placer, {{0}, {0}, {0}}), expected);
}

TEST(StripPlacerTest, ExactShapesUseAHollowTheirHullsCloseOff)
{
    // A U open at the top, as wide as the strip, and a square its hollow holds.
    const ClipperLib::Path u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const StripPlacer exact({u, square(8)}, false, 30);
    const std::vector<ClipperLib::IntPoint> inside{{0, 0}, {10, 10}};
    EXPECT_EQ(placed(exact, {{0}, {1}}), inside);

    const StripPlacer hulls({StripPlacer::convexHull(u), square(8)}, true, 30);
    const std::vector<ClipperLib::IntPoint> beside{{0, 0}, {30, 0}};
    EXPECT_EQ(placed(hulls, {{0}, {1}}), beside);
}

TEST(StripPlacerTest, APieceWiderThanTheStripIsNotPlaced)
{
    const StripPlacer placer({square(10), square(40)}, true, 30);
    std::vector<StripPlacer::Placed> out;
    EXPECT_FALSE(placer.place({{0}, {1}}, out, [] { return false; }));
}
