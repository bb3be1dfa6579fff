#include "nesting/BoxPairSweep.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

using ClipperLib::cInt;
using nesting::BoxPairSweep;

namespace {

using Pairs = std::multiset<std::pair<std::uint32_t, std::uint32_t>>;

bool meet(const BoxPairSweep::Item &a, const BoxPairSweep::Item &b)
{
    return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// Every pair that meets, of different groups, as the unordered pair.
Pairs everyPair(const std::vector<BoxPairSweep::Item> &items)
{
    Pairs out;
    for (std::uint32_t i = 0; i < items.size(); ++i)
        for (std::uint32_t j = i + 1; j < items.size(); ++j)
            if (items[i].group != items[j].group && meet(items[i], items[j]))
                out.insert({i, j});
    return out;
}

} // namespace

// Boxes flat, tall, single points, touching at a side or a corner, some
// beyond the bands: every pair that meets is visited exactly once, left one
// first, as a comparison of every pair finds them, for few boxes (one band)
// and many (many bands).
TEST(BoxPairSweepTest, VisitsEveryMeetingPairOnce)
{
    std::mt19937 rng(7);
    for (std::size_t count : {std::size_t(5), std::size_t(90), std::size_t(3000)}) {
        std::uniform_int_distribution<cInt> where(-200, 1200), small(0, 30), tall(0, 900);
        std::uniform_int_distribution<std::uint32_t> group(0, 9);
        std::vector<BoxPairSweep::Item> items;
        for (std::size_t k = 0; k < count; ++k) {
            const cInt x = where(rng), y = where(rng);
            const bool isTall = k % 17 == 0, isWide = k % 13 == 0;
            items.push_back({x, y, x + (isWide ? tall(rng) : small(rng)), y + (isTall ? tall(rng) : small(rng)), group(rng)});
        }
        // Exactly touching: at a side, and at a corner.
        items.push_back({0, 0, 10, 10, 100});
        items.push_back({10, 3, 20, 7, 101});
        items.push_back({20, 7, 30, 17, 102});
        BoxPairSweep sweep;
        sweep.file(items, 0, 1000);
        Pairs seen;
        sweep.forEachPair(items, [&](std::uint32_t i, std::uint32_t j) {
            EXPECT_LE(items[i].minX, items[j].minX);
            seen.insert({std::min(i, j), std::max(i, j)});
        });
        const Pairs expected = everyPair(items);
        EXPECT_EQ(seen, expected) << count << " boxes";
        EXPECT_EQ(seen.count({std::uint32_t(count), std::uint32_t(count + 1)}), 1u);
        EXPECT_EQ(seen.count({std::uint32_t(count + 1), std::uint32_t(count + 2)}), 1u);
    }
}

// Nothing filed, or filed between equal bounds: no pair, no fault.
TEST(BoxPairSweepTest, NoBoxesOrNoHeight)
{
    BoxPairSweep sweep;
    std::vector<BoxPairSweep::Item> none;
    sweep.file(none, 0, 100);
    int visits = 0;
    sweep.forEachPair(none, [&](std::uint32_t, std::uint32_t) { ++visits; });
    const std::vector<BoxPairSweep::Item> two{{0, 5, 4, 5, 0}, {2, 5, 9, 5, 1}};
    sweep.file(two, 5, 5);
    sweep.forEachPair(two, [&](std::uint32_t, std::uint32_t) { ++visits; });
    EXPECT_EQ(visits, 1);
}
