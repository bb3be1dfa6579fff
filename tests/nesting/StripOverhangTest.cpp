#include "nesting/StripOverhang.h"

#include <gtest/gtest.h>

#include <cmath>

using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using nesting::StripOverhang;

// A 40 x 20 box whose origin is its lower left corner, a 30 x 30 box about
// its centre and a 50-long box, on a strip 100 wide: the way into a strip
// 120 long and its length, on each side, at corners, and for a piece longer
// than the strip.
TEST(StripOverhangTest, TheLeastWayIntoTheStrip)
{
    const StripOverhang strip({IntRect{0, 0, 40, 20}, IntRect{-15, -15, 15, 15}, IntRect{0, 0, 150, 10}}, 100);
    struct Case
    {
        int shape;
        IntPoint at;
        ClipperLib::cInt length;
        IntPoint exit;
        double depth;
    };
    const Case cases[] = {
        {0, {10, 10}, 120, {0, 0}, 0.0},              // inside
        {0, {80, 80}, 120, {0, 0}, 0.0},              // touching the end and the top edge
        {0, {83, 10}, 120, {-3, 0}, 3.0},             // beyond the end
        {0, {-4, 10}, 120, {4, 0}, 4.0},              // before the start
        {0, {50, 85}, 120, {0, -5}, 5.0},             // above the width
        {0, {-3, -4}, 120, {3, 4}, 5.0},              // out at a corner: the diagonal
        {1, {14, 50}, 120, {1, 0}, 1.0},              // about its centre
        {1, {110, 90}, 120, {-5, -5}, std::sqrt(50.0)},
        {2, {0, 0}, 120, {0, 0}, 30.0},               // longer than the strip: what sticks out counts
        {2, {-10, 0}, 120, {10, 0}, 40.0},
    };
    for (const Case &c : cases) {
        const IntPoint e = strip.exit(c.shape, c.at, c.length);
        EXPECT_EQ(e.X, c.exit.X) << c.shape << " at " << c.at.X << ", " << c.at.Y;
        EXPECT_EQ(e.Y, c.exit.Y) << c.shape << " at " << c.at.X << ", " << c.at.Y;
        EXPECT_DOUBLE_EQ(strip.depth(c.shape, c.at, c.length), c.depth) << c.shape << " at " << c.at.X << ", " << c.at.Y;
        IntRect r;
        if (strip.range(c.shape, c.length, r)) {
            // Moved by the exit, the piece lies inside: on the range's edge
            // or where it was.
            const IntPoint in(c.at.X + e.X, c.at.Y + e.Y);
            EXPECT_TRUE(r.left <= in.X && in.X <= r.right && r.top <= in.Y && in.Y <= r.bottom) << c.shape;
            EXPECT_EQ(strip.depth(c.shape, in, c.length), 0.0) << c.shape;
        }
    }
    IntRect r;
    EXPECT_FALSE(strip.range(2, 120, r));
    EXPECT_TRUE(strip.range(2, 150, r));
}
