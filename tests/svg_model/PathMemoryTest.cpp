#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/context/SmallBlockPool.h"
#include "ModelTestSupport.h"
#include "tests/support/SmallPathRows.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>

// A drawing readied for painting keeps, per path, its outline and its place in the
// shape index, nothing more: the segments read from the path data only to build the
// outline go with their lists, and a path in one square of the index takes no list of
// its own. A million paths held both: about 130 MB.
TEST(PathMemory, ABuiltPathKeepsItsOutlineAndLittleElse)
{
    constexpr int kPaths = 2000;
    const QString body = smallPathRows(kPaths, 100);
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(body), false));
    doc.ensureIds();
    const std::size_t before = mallinfo2().uordblks;
    doc.prepareForPainting();
    const std::size_t after = mallinfo2().uordblks;
    ASSERT_EQ(doc.rootElement()->children().size(), kPaths);
    for (CSVGElement *e : doc.rootElement()->children())
        ASSERT_EQ(e->toShape()->path().elementCount(), 7);
    // Qt's outline of 7 elements is two blocks of the C heap, 320 bytes with the heap's
    // own words; the segments' list took 80 more, the squares' list 48.
    const double perPath = double(after - before) / kPaths;
    EXPECT_LT(perPath, 370.0);
    RecordProperty("heap_bytes_per_path", int(perPath));
}

// The path object itself, one per path in the model's pool: the segments' room, the
// vertex marks and a copy of the bounds it kept beside its outline took it into the
// 576-byte blocks (57.6 MB of a million paths); they are made when used now. A path
// read, built, marked and built again keeps its bounds and marks as before.
TEST(PathMemory, APathObjectTakesA448ByteBlockAndKeepsWhatItWasGiven)
{
    const std::size_t block = SmallBlockPool::blockSize(sizeof(CSVGElementPath));
    RecordProperty("path_pool_bytes", int(block));
    EXPECT_LE(block, std::size_t(448));

    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral("<path id=\"a\" d=\"M 10 20 L 40 20 L 40 60 Z\"/>")), false));
    CSVGElementShape *shape = doc.rootElement()->children().at(0)->toShape();
    ASSERT_TRUE(shape);
    const CSVGRect bounds = shape->localBounds();
    EXPECT_EQ(bounds.toQRectF(), QRectF(10, 20, 30, 40));
    EXPECT_TRUE(shape->markedVertices().isEmpty());
    EXPECT_EQ(shape->labelRect(), QRectF());
    shape->markVerticesInRect(CSVGRect(35, 15, 10, 10));
    EXPECT_EQ(shape->markedVertices(), QVector<int>({1}));
    EXPECT_FALSE(shape->markedArea().isEmpty());
    shape->setLabelRect(QRectF(1, 2, 3, 4));
    shape->invalidateCache();
    EXPECT_TRUE(shape->markedVertices().isEmpty());
    EXPECT_TRUE(shape->markedArea().isEmpty());
    EXPECT_EQ(shape->labelRect(), QRectF(1, 2, 3, 4));
    // The segments read for an edit and dropped again by the next build.
    auto *path = static_cast<CSVGElementPath *>(shape);
    EXPECT_EQ(path->segmentCount(), 4);
    path->setAttribute(QStringLiteral("d"), QStringLiteral("M 0 0 L 5 0 L 5 7"), true);
    EXPECT_EQ(path->segmentCount(), 3);
    EXPECT_EQ(shape->localBounds().toQRectF(), QRectF(0, 0, 5, 7));
}

namespace {
// Stars of 8 curved points, as the canvas benchmark draws them: 49 outline elements each.
QString starRows(int count)
{
    QString body;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        const double cx = (i % 100) * 15 + 7.5, cy = (i / 100) * 15 + 7.5, turn = (i % 7) * 0.13;
        QString d;
        for (int k = 0; k < 8; ++k) {
            const double a = turn + 2 * kPi * k / 8, b = a + kPi / 8, c = a + 2 * kPi / 8;
            const double ix = cx + 4 * std::cos(a), iy = cy + 4 * std::sin(a);
            const double ox = cx + 12 * std::cos(b), oy = cy + 12 * std::sin(b);
            const double jx = cx + 4 * std::cos(c), jy = cy + 4 * std::sin(c);
            if (k == 0)
                d += QString::asprintf("M%.3f %.3f", ix, iy);
            d += QString::asprintf("C%.3f %.3f %.3f %.3f %.3f %.3fQ%.3f %.3f %.3f %.3f", ix + (ox - ix) * 0.3,
                                   iy + (oy - iy) * 0.6, ox - 1.0, oy + 1.0, ox, oy, (ox + jx) / 2 + 1.0,
                                   (oy + jy) / 2 - 1.0, jx, jy);
        }
        body += QStringLiteral("<path id=\"s%1\" d=\"%2Z\"/>").arg(i).arg(d);
    }
    return body;
}
} // namespace

// A star's outline kept as Qt's painter path took 1.3 kB of the C heap (its data and 49
// elements of 24 bytes): more than the path data it was read from. Kept packed, the
// coordinates and two bits a kind, it takes 816 bytes, and the painter path is built
// when painted.
TEST(PathMemory, AStarKeepsItsOutlineInSixteenBytesAPoint)
{
    constexpr int kStars = 2000;
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(starRows(kStars)), false));
    doc.ensureIds();
    const std::size_t before = mallinfo2().uordblks;
    doc.prepareForPainting();
    const std::size_t after = mallinfo2().uordblks;
    ASSERT_EQ(doc.rootElement()->children().size(), kStars);
    for (CSVGElement *e : doc.rootElement()->children())
        ASSERT_EQ(e->toShape()->path().elementCount(), 49);
    const double perStar = double(after - before) / kStars;
    EXPECT_LT(perStar, 1000.0);
    RecordProperty("heap_bytes_per_star", int(perStar));
}
