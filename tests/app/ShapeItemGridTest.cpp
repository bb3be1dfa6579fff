#include "app/ShapeItemGrid.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

// The squares of a large page must spread over Qt's buckets: with the column and
// row folded together a million shapes' squares shared a few hundred chains.
TEST(ShapeItemGrid, SquaresOfALargePageHashApart)
{
    QSet<uint> hashes;
    QSet<quint64> keys;
    const int side = 200;
    for (int column = -side / 2; column < side / 2; ++column) {
        for (int row = 0; row < side; ++row) {
            const quint64 key = ShapeItemGrid::cellKey(column, row);
            keys.insert(key);
            hashes.insert(qHash(key));
        }
    }
    EXPECT_EQ(keys.size(), side * side);
    EXPECT_GT(hashes.size(), side * side * 99 / 100);
}
