// The pen's area along flattened outlines, against Qt's own stroke of them.
#include "geometry/BevelStroke.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kSide = 120;

QPolygonF starOutline(double cx, double cy, double inner, double outer, int points)
{
    QPolygonF polygon;
    for (int i = 0; i <= 2 * points; ++i) {
        const double a = 0.3 + M_PI * i / points, r = i % 2 ? outer : inner;
        polygon << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    polygon.last() = polygon.first();
    return polygon;
}

// Painted black on a transparent image, antialiased: the alpha of every pixel.
QImage coverage(const std::function<void(QPainter &)> &paint)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
    return image;
}

struct Case
{
    const char *what;
    QList<QPolygonF> polygons;
};

std::vector<Case> cases()
{
    QPolygonF zigzag;
    for (int i = 0; i < 9; ++i)
        zigzag << QPointF(10 + i * 12, i % 2 ? 100 : 20 + i);
    QPolygonF repeated;
    repeated << QPointF(20, 20) << QPointF(20, 20) << QPointF(60, 20) << QPointF(100, 20) << QPointF(100, 90)
             << QPointF(100, 90) << QPointF(20, 60) << QPointF(20, 20);
    QPolygonF hairpin;
    hairpin << QPointF(20, 30) << QPointF(100, 34) << QPointF(20, 38) << QPointF(100, 60);
    return {
        {"star of short edges", {starOutline(60, 60, 20, 50, 40)}},
        {"two small stars apart", {starOutline(30, 30, 1, 3, 8), starOutline(80, 80, 4, 12, 8)}},
        {"open zigzag with sharp points", {zigzag}},
        {"repeated and collinear points, closed", {repeated}},
        {"open hairpin turns", {hairpin}},
    };
}

} // namespace

// Over a table of outlines, pen widths and ends, the pixels the pieces cover are the
// ones Qt's stroker covers with a bevelled pen: hardly a pixel mostly painted in one
// and mostly bare in the other, and the same ink within 0.2 %.
TEST(BevelStroke, CoversWhatQtsBevelledStrokeCovers)
{
    for (const Case &c : cases()) {
        for (const double width : {1.5, 2.0, 6.0}) {
            for (const Qt::PenCapStyle cap : {Qt::SquareCap, Qt::FlatCap}) {
                const QImage ours = coverage([&](QPainter &p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Qt::black);
                    for (const QPolygonF &polygon : c.polygons) {
                        const std::optional<QPolygonF> area = BevelStroke::of(polygon, width, cap);
                        ASSERT_TRUE(area) << c.what;
                        p.drawPolygon(*area, Qt::WindingFill);
                    }
                });
                const QImage theirs = coverage([&](QPainter &p) {
                    p.setPen(QPen(Qt::black, width, Qt::SolidLine, cap, Qt::BevelJoin));
                    for (const QPolygonF &polygon : c.polygons) {
                        QPainterPath path;
                        path.addPolygon(polygon);
                        p.drawPath(path);
                    }
                });
                long inkOurs = 0, inkTheirs = 0;
                int painted = 0, apart = 0;
                for (int y = 0; y < kSide; ++y) {
                    for (int x = 0; x < kSide; ++x) {
                        const int a = qAlpha(ours.pixel(x, y)), b = qAlpha(theirs.pixel(x, y));
                        inkOurs += a;
                        inkTheirs += b;
                        painted += b > 128;
                        apart += std::abs(a - b) > 128;
                    }
                }
                const std::string at = std::string(c.what) + ", width " + std::to_string(width) +
                                       (cap == Qt::SquareCap ? ", square ends" : ", flat ends");
                ASSERT_GT(painted, 20) << at;
                EXPECT_LE(apart, painted / 1000) << at << ": " << apart << " of " << painted << " pixels apart";
                EXPECT_NEAR(double(inkOurs), double(inkTheirs), 0.002 * inkTheirs) << at;
            }
        }
    }
}

// What it does not build is left to Qt's stroker: round ends, no width, a polygon
// without two distinct points.
TEST(BevelStroke, LeavesToQtWhatItDoesNotBuild)
{
    const QPolygonF star = starOutline(60, 60, 20, 50, 5);
    EXPECT_FALSE(BevelStroke::of(star, 2, Qt::RoundCap));
    EXPECT_FALSE(BevelStroke::of(star, 0, Qt::SquareCap));
    EXPECT_FALSE(BevelStroke::of(star, std::nan(""), Qt::SquareCap));
    QPolygonF dot;
    dot << QPointF(5, 5) << QPointF(5, 5);
    EXPECT_FALSE(BevelStroke::of(dot, 2, Qt::SquareCap));
    EXPECT_FALSE(BevelStroke::of(QPolygonF(), 2, Qt::SquareCap));
    EXPECT_TRUE(BevelStroke::of(star, 2, Qt::FlatCap));
}
