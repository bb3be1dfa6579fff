// Images kept by size for painting one small shape at a time, each with its painter kept open.
#include "app/ShapeImagePool.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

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

// The same outline with a thick pen and a fill, as the canvas strokes its shapes, the
// pen and brush set back after as a shape's painting leaves them.
void paintShape(QPainter *painter, bool smooth)
{
    painter->setRenderHint(QPainter::Antialiasing, smooth);
    painter->setWorldTransform(QTransform::fromTranslate(0.25, -0.5));
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(QPen(Qt::black, 2.3));
    painter->setBrush(QColor(48, 96, 192, 128));
    QPainterPath path;
    path.moveTo(1.2, 1.7);
    path.cubicTo(9, 0.5, 11, 8, 4.4, 9.1);
    path.closeSubpath();
    painter->drawPath(path);
    painter->setPen(pen);
    painter->setBrush(brush);
}

QImage freshlyPainted(const QSize &size, bool smooth)
{
    QImage fresh(size, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(0);
    QPainter painter(&fresh);
    paintShape(&painter, smooth);
    return fresh;
}

} // namespace

TEST(ShapeImagePoolTest, KeptCanvasPaintsLikeAFreshPainterAndComesBackCleared)
{
    ShapeImagePool pool;
    for (bool smooth : {false, true}) {
        const QImage fresh = freshlyPainted(QSize(12, 11), smooth);
        // Painted several times, other sizes between: the same pixels each time.
        for (int round = 0; round < 3; ++round) {
            const ShapeImagePool::Canvas kept = pool.clearedCanvas(QSize(12, 11));
            ASSERT_NE(kept.image, nullptr);
            ASSERT_NE(kept.painter, nullptr);
            ASSERT_TRUE(allClear(*kept.image));
            paintShape(kept.painter, smooth);
            EXPECT_EQ(*kept.image, fresh) << smooth << " " << round;
            paintShape(pool.clearedCanvas(QSize(5 + round, 7)).painter, !smooth);
        }
    }
    // One painter for each size: kept open from shape to shape.
    EXPECT_EQ(pool.paintersBegun(), 4);
}

TEST(ShapeImagePoolTest, LargeAndEmptySizesAreNotKeptAndSizesAreBounded)
{
    ShapeImagePool pool;
    EXPECT_EQ(pool.clearedCanvas(QSize(0, 5)).image, nullptr);
    EXPECT_EQ(pool.clearedCanvas(QSize(-3, 5)).painter, nullptr);
    EXPECT_EQ(pool.clearedCanvas(QSize(65, 64)).image, nullptr);
    EXPECT_NE(pool.clearedCanvas(QSize(64, 64)).painter, nullptr);
    for (int w = 1; w <= ShapeImagePool::kKeptSizes + 10; ++w)
        ASSERT_NE(pool.clearedCanvas(QSize(w % 60 + 1, w / 60 + 1)).painter, nullptr);
    EXPECT_LE(pool.keptSizes(), ShapeImagePool::kKeptSizes);
    EXPECT_GT(pool.keptSizes(), 0);
}

// A shape that leaves some of the painter's state changed does not reach the next one:
// the next canvas's painter is in a just-begun painter's state and paints its pixels.
TEST(ShapeImagePoolTest, StateLeftChangedDoesNotReachTheNextShape)
{
    const QSize size(12, 11);
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    QPainter begun(&reference);
    const struct
    {
        const char *what;
        std::function<void(QPainter &)> leave;
        std::function<bool(const QPainter &)> cameBack;
    } cases[] = {
        {"pen", [](QPainter &p) { p.setPen(QPen(Qt::red, 3)); }, [&](const QPainter &p) { return p.pen() == begun.pen(); }},
        {"brush", [](QPainter &p) { p.setBrush(Qt::green); }, [&](const QPainter &p) { return p.brush() == begun.brush(); }},
        {"opacity", [](QPainter &p) { p.setOpacity(0.5); }, [&](const QPainter &p) { return p.opacity() == begun.opacity(); }},
        {"clip", [](QPainter &p) { p.setClipRect(QRect(0, 0, 3, 3)); },
         [&](const QPainter &p) { return !p.hasClipping(); }},
        {"composition", [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Source); },
         [&](const QPainter &p) { return p.compositionMode() == begun.compositionMode(); }},
        {"font", [](QPainter &p) { QFont f = p.font(); f.setPointSize(f.pointSize() + 7); p.setFont(f); },
         [&](const QPainter &p) { return p.font() == begun.font(); }},
        {"brush origin", [](QPainter &p) { p.setBrushOrigin(3, 4); },
         [&](const QPainter &p) { return p.brushOrigin() == begun.brushOrigin(); }},
        {"background", [](QPainter &p) { p.setBackground(Qt::blue); },
         [&](const QPainter &p) { return p.background() == begun.background(); }},
        {"background mode", [](QPainter &p) { p.setBackgroundMode(Qt::OpaqueMode); },
         [&](const QPainter &p) { return p.backgroundMode() == begun.backgroundMode(); }},
        {"viewport", [](QPainter &p) { p.setViewport(1, 1, 5, 5); },
         [&](const QPainter &p) { return p.viewport() == begun.viewport(); }},
        {"window", [](QPainter &p) { p.setWindow(0, 0, 30, 30); },
         [&](const QPainter &p) { return p.window() == begun.window(); }},
        {"layout direction", [](QPainter &p) { p.setLayoutDirection(Qt::RightToLeft); },
         [&](const QPainter &p) { return p.layoutDirection() == begun.layoutDirection(); }},
        {"a saved state not restored", [](QPainter &p) { p.save(); p.setPen(Qt::blue); },
         [&](const QPainter &p) { return p.pen() == begun.pen(); }},
    };
    for (const auto &c : cases) {
        ShapeImagePool pool;
        c.leave(*pool.clearedCanvas(size).painter);
        const ShapeImagePool::Canvas next = pool.clearedCanvas(size);
        EXPECT_TRUE(c.cameBack(*next.painter)) << c.what;
        EXPECT_EQ(pool.paintersBegun(), 2) << c.what;
        paintShape(next.painter, true);
        EXPECT_EQ(*next.image, freshlyPainted(size, true)) << c.what;
    }
    // A state set back leaves the painter open.
    ShapeImagePool pool;
    paintShape(pool.clearedCanvas(size).painter, true);
    paintShape(pool.clearedCanvas(size).painter, false);
    EXPECT_EQ(pool.paintersBegun(), 1);
}

// A copy of the image held past the next call keeps its pixels; the next shape is
// painted on fresh memory.
TEST(ShapeImagePoolTest, CopyHeldPastTheNextShapeKeepsItsPixels)
{
    ShapeImagePool pool;
    const QSize size(12, 11);
    ShapeImagePool::Canvas first = pool.clearedCanvas(size);
    paintShape(first.painter, true);
    const QImage held = *first.image;
    const ShapeImagePool::Canvas next = pool.clearedCanvas(size);
    EXPECT_TRUE(allClear(*next.image));
    EXPECT_EQ(held, freshlyPainted(size, true));
    paintShape(next.painter, false);
    EXPECT_EQ(held, freshlyPainted(size, true));
    EXPECT_EQ(*next.image, freshlyPainted(size, false));
}
