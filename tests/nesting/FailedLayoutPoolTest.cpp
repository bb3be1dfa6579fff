#include "nesting/FailedLayoutPool.h"

#include <gtest/gtest.h>

#include <vector>

using nesting::FailedLayoutPool;

namespace {

// A layout told apart by where its one piece lies.
FailedLayoutPool::Layout layoutAt(long long x)
{
    return {{0, ClipperLib::IntPoint(x, 0)}};
}

long long xOf(const FailedLayoutPool::Layout &layout)
{
    return layout.front().at.X;
}

} // namespace

// A full pool keeps the least overlapping layouts, least first; one of an
// overlap already kept, or worse than all of a full pool, is not taken.
TEST(FailedLayoutPoolTest, KeepsTheLeastOverlappingOnceEach)
{
    struct Added
    {
        double overlap;
        bool kept;
    };
    const Added added[] = {
        {5.0, true},  // {5}
        {3.0, true},  // {3, 5}
        {5.0, false}, // equal to one kept
        {9.0, true},  // {3, 5, 9}: full
        {9.5, false}, // worse than all of a full pool
        {9.0, false}, // equal to the worst
        {4.0, true},  // {3, 4, 5}: 9 dropped
        {0.5, true},  // {0.5, 3, 4}
    };
    FailedLayoutPool pool(3);
    long long x = 0;
    for (const Added &a : added)
        EXPECT_EQ(pool.add(a.overlap, layoutAt(++x)), a.kept) << "overlap " << a.overlap;
    ASSERT_EQ(pool.size(), 3u);
    const double expected[] = {0.5, 3.0, 4.0};
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(pool.overlap(k), expected[k]);
    // Each layout stays with its overlap: 0.5 came eighth, 3 second.
    EXPECT_EQ(xOf(pool.pick(0.0)), 8);
    EXPECT_EQ(xOf(pool.pick(0.99)), 7);
    pool.clear();
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(pool.add(9.0, layoutAt(1)));
}

// The less overlapping layouts are picked likelier: over evenly spread
// draws, the least overlapping of four comes half the time, the most about
// an eighth of the time.
TEST(FailedLayoutPoolTest, PicksTheLessOverlappingLikelier)
{
    FailedLayoutPool pool(4);
    for (int k = 0; k < 4; ++k)
        pool.add(double(k), layoutAt(k));
    std::vector<int> picked(4, 0);
    const int draws = 1000;
    for (int i = 0; i < draws; ++i)
        ++picked[std::size_t(xOf(pool.pick((i + 0.5) / draws)))];
    EXPECT_EQ(picked[0], 500);
    EXPECT_EQ(picked[1], 207);
    EXPECT_EQ(picked[2], 159);
    EXPECT_EQ(picked[3], 134);
    EXPECT_EQ(xOf(pool.pick(1.0)), 3);  // the end of the range stays in it
    EXPECT_EQ(xOf(pool.pick(-0.1)), 0);
}
