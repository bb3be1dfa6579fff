// Images kept by size for painting one small shape at a time.
#include "app/ShapeImagePool.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

bool allClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

// The same outline with a thick pen, as the canvas strokes its shapes.
void paintShape(QImage *image, bool smooth)
{
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setPen(QPen(Qt::black, 2.3));
    painter.setBrush(QColor(48, 96, 192, 128));
    QPainterPath path;
    path.moveTo(1.2, 1.7);
    path.cubicTo(9, 0.5, 11, 8, 4.4, 9.1);
    path.closeSubpath();
    painter.drawPath(path);
}

} // namespace

TEST(ShapeImagePoolTest, KeptImagePaintsLikeAFreshOneAndComesBackCleared)
{
    ShapeImagePool pool;
    for (bool smooth : {false, true}) {
        QImage fresh(12, 11, QImage::Format_ARGB32_Premultiplied);
        fresh.fill(0);
        paintShape(&fresh, smooth);
        // Painted several times, other sizes between: the same pixels each time.
        for (int round = 0; round < 3; ++round) {
            QImage *kept = pool.clearedImage(QSize(12, 11));
            ASSERT_NE(kept, nullptr);
            ASSERT_TRUE(allClear(*kept));
            paintShape(kept, smooth);
            EXPECT_EQ(*kept, fresh) << smooth << " " << round;
            paintShape(pool.clearedImage(QSize(5 + round, 7)), !smooth);
        }
    }
}

TEST(ShapeImagePoolTest, LargeAndEmptySizesAreNotKeptAndSizesAreBounded)
{
    ShapeImagePool pool;
    EXPECT_EQ(pool.clearedImage(QSize(0, 5)), nullptr);
    EXPECT_EQ(pool.clearedImage(QSize(-3, 5)), nullptr);
    EXPECT_EQ(pool.clearedImage(QSize(65, 64)), nullptr);
    EXPECT_NE(pool.clearedImage(QSize(64, 64)), nullptr);
    for (int w = 1; w <= ShapeImagePool::kKeptSizes + 10; ++w)
        ASSERT_NE(pool.clearedImage(QSize(w % 60 + 1, w / 60 + 1)), nullptr);
    EXPECT_LE(pool.keptSizes(), ShapeImagePool::kKeptSizes);
    EXPECT_GT(pool.keptSizes(), 0);
}
