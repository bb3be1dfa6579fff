#include "geometry/ShapeIndex.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <random>

namespace {
QVector<int> metByEveryRect(const QVector<QRectF> &rects, const QRectF &query)
{
    QVector<int> met;
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].normalized().intersects(query.normalized()) ||
            (rects[i].isEmpty() && query.normalized().contains(rects[i].topLeft())))
            met.append(i);
    }
    return met;
}
} // namespace

// Whatever the squares' size and however many an entry may reach, a search offers
// every entry whose rectangle meets the searched one, against a walk over all of them.
TEST(ShapeIndex, SearchesOfferEveryRectangleMet)
{
    struct Case {
        double cell;
        qint64 mostCells;
    } cases[] = {{150, 0}, {150, 4096}, {128, 16}, {1000, 1}};
    for (const Case &c : cases) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> pos(-3000, 3000), size(0, 900);
        ShapeIndex<int> index(c.cell, c.mostCells);
        QVector<QRectF> rects;
        for (int i = 0; i < 400; ++i) {
            rects.append(QRectF(pos(rng), pos(rng), i % 50 == 0 ? 5000 : size(rng), size(rng)));
            index.insert(i, rects.last());
        }
        // Half of them leave again, as a moved item does.
        for (int i = 0; i < 400; i += 2)
            index.remove(i, rects[i]);
        for (int i = 0; i < 400; i += 2)
            rects[i] = QRectF(1e7, 1e7, 0, 0);
        for (int q = 0; q < 200; ++q) {
            const QRectF query(pos(rng), pos(rng), q % 20 == 0 ? 20000 : size(rng), size(rng));
            const QVector<int> found = index.candidates(query);
            for (int i : metByEveryRect(rects, query))
                EXPECT_TRUE(found.contains(i)) << "cell " << c.cell << " entry " << i << " query " << q;
            for (int i : found)
                EXPECT_EQ(i % 2, 1) << "a removed entry was offered, cell " << c.cell;
            EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
        }
    }
}

// An entry reaching more squares than the bound is kept aside and offered everywhere;
// rectangles that are not finite enter nothing.
TEST(ShapeIndex, WideAndAbsurdRectanglesStayBounded)
{
    ShapeIndex<int> index(150, 100);
    index.insert(1, QRectF(0, 0, 100000, 100000));
    index.insert(2, QRectF(std::nan(""), 0, 10, 10));
    index.insert(3, QRectF(0, 0, HUGE_VAL, 10));
    index.insert(4, QRectF(10, 10, 10, 10));
    EXPECT_EQ(index.aside(), QVector<int>{1});
    EXPECT_EQ(index.cells().size(), 1);
    EXPECT_EQ(index.candidates(QRectF(-5000, -5000, 1, 1)), QVector<int>{1});
    EXPECT_EQ(index.candidates(QRectF(0, 0, 1, 1)), (QVector<int>{1, 4}));
    index.remove(1, QRectF(0, 0, 100000, 100000));
    EXPECT_TRUE(index.aside().isEmpty());
    EXPECT_TRUE(index.candidates(QRectF(std::nan(""), 0, 1, 1)).isEmpty());

    // Without a bound, far coordinates count as at the reach: few squares, no hang.
    ShapeIndex<int> near(150, 0, 30000);
    EXPECT_LE(near.cellsFor(QRectF(-1e12, -1e12, 2e12, 2e12)).size(), 402 * 402);
    EXPECT_EQ(near.cellAt(1e12, 0), nullptr);
}

// Squares by their columns and rows; a coordinate on a negative edge belongs to the
// square before it.
TEST(ShapeIndex, SquaresHoldTheirCoordinates)
{
    ShapeIndex<int> index(150);
    struct Case {
        double x, y;
        qint32 column, row;
    } cases[] = {{0, 0, 0, 0}, {149.9, 150, 0, 1}, {-0.1, -150, -1, -2}, {-150.1, 299, -2, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(index.columnOf(c.x), c.column) << c.x;
        EXPECT_EQ(index.columnOf(c.y), c.row) << c.y;
        const QVector<ShapeIndex<int>::Cell *> cells = index.cellsFor(QRectF(c.x, c.y, 0, 0));
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0]->key, ShapeIndex<int>::keyFor(c.column, c.row));
        EXPECT_EQ(cells[0]->rect, QRectF(c.column * 150.0, c.row * 150.0, 150, 150));
        EXPECT_EQ(index.cellAt(c.x, c.y), cells[0]);
    }
}

// The squares of a large page must spread over Qt's buckets: with the column and
// row folded together a million shapes' squares shared a few hundred chains.
TEST(ShapeIndex, SquaresOfALargePageHashApart)
{
    QSet<uint> hashes;
    QSet<quint64> keys;
    const int side = 200;
    for (int column = -side / 2; column < side / 2; ++column) {
        for (int row = 0; row < side; ++row) {
            const quint64 key = ShapeIndex<int>::lookupKey(column, row);
            keys.insert(key);
            hashes.insert(qHash(key));
        }
    }
    EXPECT_EQ(keys.size(), side * side);
    EXPECT_GT(hashes.size(), side * side * 99 / 100);
}
