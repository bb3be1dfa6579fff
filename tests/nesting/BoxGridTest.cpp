#include "nesting/BoxGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using ClipperLib::cInt;
using ClipperLib::IntRect;
using nesting::BoxGrid;

namespace {

bool meet(const IntRect &a, const IntRect &b)
{
    return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

} // namespace

// Boxes of many sizes, some beyond the grid's area, moved at random: every
// query visits each filed box at most once and never misses one that
// meets the query's, before and after the moves.
TEST(BoxGridTest, FindsEveryBoxAQueryMeetsOnce)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<cInt> where(-300, 1300), size(1, 250);
    auto randomBox = [&] {
        const cInt x = where(rng), y = where(rng) / 2;
        return IntRect{x, y, x + size(rng), y + size(rng)};
    };
    constexpr std::size_t kBoxes = 60;
    BoxGrid grid(IntRect{0, 0, 1000, 500}, 80, kBoxes);
    std::vector<IntRect> boxes(kBoxes);
    for (std::size_t i = 0; i < kBoxes; ++i)
        grid.place(i, boxes[i] = randomBox());
    for (int round = 0; round < 200; ++round) {
        const IntRect q = randomBox();
        std::vector<int> seen(kBoxes, 0);
        grid.near(q, [&](std::size_t n) {
            ++seen[n];
            return true;
        });
        for (std::size_t i = 0; i < kBoxes; ++i) {
            EXPECT_LE(seen[i], 1) << "round " << round << ", box " << i;
            if (meet(q, boxes[i])) {
                EXPECT_EQ(seen[i], 1) << "round " << round << ", box " << i;
            }
        }
        const std::size_t moved = std::uniform_int_distribution<std::size_t>(0, kBoxes - 1)(rng);
        grid.place(moved, boxes[moved] = randomBox());
    }
}

// A visit that returns false ends the query.
TEST(BoxGridTest, AVisitEndsTheQuery)
{
    BoxGrid grid(IntRect{0, 0, 100, 100}, 10, 5);
    for (std::size_t i = 0; i < 5; ++i)
        grid.place(i, IntRect{0, 0, 50, 50});
    int visits = 0;
    grid.near(IntRect{10, 10, 20, 20}, [&](std::size_t) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
}

// An area of 10^15 by 10^12 units with cells of one unit asked: the cells
// grow until they are few (their count would overflow), and boxes are found.
TEST(BoxGridTest, AHugeAreaTakesLargerCells)
{
    BoxGrid grid(IntRect{0, 0, 1000000000000000, 1000000000000}, 1, 2);
    grid.place(0, IntRect{10, 10, 20, 20});
    grid.place(1, IntRect{900000000000000, 500000000000, 900000000000010, 500000000000010});
    std::vector<std::size_t> seen;
    grid.near(IntRect{899999999999990, 499999999999990, 900000000000001, 500000000000001}, [&](std::size_t n) {
        seen.push_back(n);
        return true;
    });
    EXPECT_EQ(seen, std::vector<std::size_t>{1});
}
