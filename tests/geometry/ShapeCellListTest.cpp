#include "geometry/ShapeCellList.h"
#include "geometry/ShapeIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Cell = ShapeIndex<int>::Cell;

std::vector<Cell *> listed(const ShapeCellList<Cell> &list)
{
    return std::vector<Cell *>(list.begin(), list.end());
}
} // namespace

// A shape's squares read back as they were given, whichever count came before: none,
// one kept in place, or many in an array of their own (a leak or a stale array shows
// under the sanitizer build).
TEST(ShapeCellList, SquaresReadBackAsGivenAcrossReassignments)
{
    ShapeIndex<int> index(10.0, 100);
    const QVector<Cell *> none;
    const QVector<Cell *> one = index.cellsFor(QRectF(1, 1, 2, 2));
    const QVector<Cell *> four = index.cellsFor(QRectF(5, 5, 10, 10));
    const QVector<Cell *> nine = index.cellsFor(QRectF(-5, -5, 20, 20));
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(four.size(), 4);
    ASSERT_EQ(nine.size(), 9);

    ShapeCellList<Cell> list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.begin(), list.end());
    for (const QVector<Cell *> *given : {&one, &four, &none, &nine, &one, &four, &nine, &none, &four}) {
        list.assign(*given);
        EXPECT_EQ(list.isEmpty(), given->isEmpty());
        EXPECT_EQ(list.size(), std::size_t(given->size()));
        EXPECT_EQ(listed(list), std::vector<Cell *>(given->cbegin(), given->cend()));
    }
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(sizeof(list), sizeof(Cell *));
}
