/*
 * Checks that a cache returns the path last set in it, that drawing it through a matrix matches
 * painting the mapped path pixel for pixel, and that drawing many caches adds little heap. The
 * image comparisons rest on a shared path, canvas and style, so only the way of drawing differs.
 */
#include "geometry/ShapePathCache.h"

#include <QImage>
#include <QMatrix>
#include <QPainter>

#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

namespace {

QPainterPath samplePath()
{
    QPainterPath path(QPointF(2, 2));
    path.cubicTo(10, 30, 30, -5, 40, 20);
    path.lineTo(5, 35);
    path.closeSubpath();
    return path;
}

QImage canvas()
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of this kind has uninitialised pixels; without the fill, comparing two canvases
    // would mean nothing.
    image.fill(Qt::white);
    return image;
}

void setStyle(QPainter &painter)
{
    painter.setPen(QPen(Qt::blue, 2.0));
    // Half transparent so that a second fill shows: over white, green and blue drop to about 127
    // after one pass and 63 after two.
    painter.setBrush(QColor(255, 0, 0, 128));
}

} // namespace

TEST(ShapePathCache, StartsEmptyAndTakesNewPaths)
{
    ShapePathCache cache;
    EXPECT_TRUE(cache.path().isEmpty());
    EXPECT_TRUE(cache.points().isEmpty());

    cache.setPath(samplePath());
    EXPECT_EQ(cache.path(), samplePath());
    EXPECT_TRUE(cache.points().isEmpty());

    cache.setPath(QPainterPath());
    EXPECT_TRUE(cache.path().isEmpty());
}

TEST(ShapePathCache, DrawMappedPathDrawsThroughTheMatrixWithThePaintersStyle)
{
    QMatrix matrix;
    matrix.translate(60, 10);
    matrix.rotate(25);
    matrix.scale(1.5, 2.0);

    QImage expected = canvas();
    {
        QPainter painter(&expected);
        setStyle(painter);
        // The path is mapped, not the painter, so the pen stays 2 wide instead of being scaled
        // with the shape.
        painter.drawPath(matrix.map(samplePath()));
    }

    ShapePathCache cache;
    cache.setPath(samplePath());
    // The rectangle has no say in what is drawn.
    for (const QRectF &rect : {QRectF(), QRectF(0, 0, 1, 1), QRectF(-1000, -1000, 5, 5)}) {
        QImage viaCache = canvas();
        {
            QPainter painter(&viaCache);
            setStyle(painter);
            drawMappedPath(cache, &painter, matrix, rect);
        }
        EXPECT_EQ(viaCache, expected);

        QImage viaPath = canvas();
        {
            QPainter painter(&viaPath);
            setStyle(painter);
            drawMappedPath(cache.path(), &painter, matrix, rect);
        }
        EXPECT_EQ(viaPath, expected);
    }
    EXPECT_NE(expected, canvas());

    drawMappedPath(cache, nullptr, matrix, QRectF()); // no painter: nothing happens
}

TEST(ShapePathCache, DrawingKeptOutlinesLeavesThemNoBigger)
{
    // A drawing painted once at its own scale must not grow by what the paint engine
    // converts (3 kB a path with Qt's raster engine).
    std::vector<ShapePathCache> caches(2000);
    for (size_t i = 0; i < caches.size(); ++i)
        caches[i].setPath(samplePath().translated(double(i % 7), 0));
    QImage image = canvas();
    QPainter painter(&image);
    setStyle(painter);
    // Read once the painter is set up, so its own allocations don't count.
    const size_t before = mallinfo2().uordblks;
    for (const ShapePathCache &cache : caches)
        drawMappedPath(cache, &painter, QMatrix(), QRectF());
    const size_t after = mallinfo2().uordblks;
    painter.end();
    // The allowance is 200 bytes a path, 400,000 in all; 3 kB a path would add about 6 MB.
    EXPECT_LT(after, before + caches.size() * 200);
    EXPECT_NE(image, canvas());
}
