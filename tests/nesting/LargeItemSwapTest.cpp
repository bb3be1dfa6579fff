#include "nesting/LargeItemSwap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using nesting::LargeItemSwap;
using nesting::SplitMix64;
using nesting::StripPlacer;

namespace {

// Per shape the box whose centre trades; shape i is item i's.
std::vector<IntRect> boxes(int n)
{
    std::vector<IntRect> out;
    for (int i = 0; i < n; ++i)
        out.push_back({0, 0, 10 + 2 * i, 6 + 2 * i});
    return out;
}

std::vector<StripPlacer::Placed> spread(int n)
{
    std::vector<StripPlacer::Placed> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i, IntPoint(100 * i, 7 * i)});
    return out;
}

IntPoint centre(const StripPlacer::Placed &p, const IntRect &e)
{
    return IntPoint(p.at.X + (e.left + e.right) / 2, p.at.Y + (e.top + e.bottom) / 2);
}

} // namespace

// Many equal large items and a few of another kind, as where a few kinds
// come many times over: every swap trades the centres of two large items
// of different kinds, each keeping its turn, and leaves the others in place;
// every such pair comes up.
TEST(LargeItemSwapTest, TradesTheCentresOfTwoLargeItemsOfDifferentKinds)
{
    // Items 0-5 of kind 0 and 6-7 of kind 1 are large (of at least the
    // median area); 8-15 small.
    const std::vector<double> areas{50, 50, 50, 50, 50, 50, 40, 40, 5, 5, 5, 5, 5, 5, 5, 5};
    const std::vector<int> kinds{0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};
    const int n = int(areas.size());
    const LargeItemSwap swap(areas, kinds);
    const std::vector<IntRect> extents = boxes(n);
    SplitMix64 rng(3);
    std::set<std::pair<int, int>> seen;
    for (int round = 0; round < 400; ++round) {
        std::vector<StripPlacer::Placed> layout = spread(n);
        const std::vector<StripPlacer::Placed> before = layout;
        ASSERT_TRUE(swap.apply(layout, extents, rng));
        std::vector<int> moved;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(layout[i].shape, before[i].shape);
            if (!(layout[i].at == before[i].at))
                moved.push_back(i);
        }
        ASSERT_EQ(moved.size(), 2u);
        const int a = moved[0], b = moved[1];
        EXPECT_NE(kinds[a], kinds[b]);
        EXPECT_GE(areas[a], 40);
        EXPECT_GE(areas[b], 40);
        EXPECT_EQ(centre(layout[a], extents[a]), centre(before[b], extents[b]));
        EXPECT_EQ(centre(layout[b], extents[b]), centre(before[a], extents[a]));
        seen.insert({a, b});
    }
    EXPECT_EQ(seen.size(), 12u); // 6 x 2 pairs, listed lower first
}

// Where the large items are all of one kind, no swap changes anything:
// none is made, and the layout stays as it was.
TEST(LargeItemSwapTest, LeavesALayoutOfOneLargeKindAlone)
{
    const std::vector<double> areas{50, 50, 50, 5, 5};
    const std::vector<int> kinds{4, 4, 4, 1, 2};
    const LargeItemSwap swap(areas, kinds);
    std::vector<StripPlacer::Placed> layout = spread(5);
    const std::vector<StripPlacer::Placed> before = layout;
    SplitMix64 rng(1);
    EXPECT_FALSE(swap.apply(layout, boxes(5), rng));
    for (std::size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ(layout[i].at, before[i].at);
    EXPECT_FALSE(LargeItemSwap({}, {}).apply(layout, boxes(5), rng));
}
