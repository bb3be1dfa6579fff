#pragma once

#include "trace/Polygon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <opencv2/core.hpp>

#include <cmath>
#include <random>

// Generated test pictures with their known answers.
namespace TraceImages {

// A marked sheet photographed: the marked area 300 x 200 mm at 4 pixels per
// millimetre inside a 15 mm white margin, four 10 mm marks at its corners and
// a dot grid, drawn through a homography (17 degree turn, tilt) onto a
// textured background with a light gradient, then blurred and noised.
struct MarkedPhoto
{
    static constexpr double kPixelsPerMm = 4.0;
    static constexpr double kMargin = 15.0;
    QImage image;
    QTransform sheetToPhoto;
    // Sheet millimetres of the marked area's corner (0, 0) to sheet pixels.
    static QPointF sheetPixel(double xMm, double yMm)
    {
        return QPointF((kMargin + xMm) * kPixelsPerMm, (kMargin + yMm) * kPixelsPerMm);
    }
    // A point of the marked area (mm) in the photo, pixel centres at integers.
    QPointF photoPoint(double xMm, double yMm) const
    {
        return sheetToPhoto.map(sheetPixel(xMm, yMm)) - QPointF(0.5, 0.5);
    }
    static QList<QPointF> dots()
    {
        QList<QPointF> list;
        for (double x = 25; x < 300; x += 25)
            for (double y = 25; y < 200; y += 25)
                list << QPointF(x, y);
        return list;
    }
};

inline MarkedPhoto markedPhoto(unsigned seed)
{
    MarkedPhoto photo;
    const int w = 1800, h = 1400;
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> shade(90, 150);
    {
        QPainter painter(&image);
        image.fill(QColor(120, 110, 100));
        // A wood-like texture of random strokes.
        for (int i = 0; i < 3000; ++i) {
            const int g = shade(random);
            painter.setPen(QPen(QColor(g, g - 10, g - 20), 2));
            const int x = int(random() % w), y = int(random() % h);
            painter.drawLine(x, y, x + int(random() % 60) - 30, y + int(random() % 8) - 4);
        }
        QTransform turn;
        turn.translate(900, 700);
        turn.rotate(17);
        turn.translate(-660, -460);
        QTransform tilt(1, 0, 0.00008, 0, 1, 0.00005, 0, 0, 1);
        photo.sheetToPhoto = tilt * turn;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(photo.sheetToPhoto);
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRectF(0, 0, 330 * MarkedPhoto::kPixelsPerMm, 230 * MarkedPhoto::kPixelsPerMm),
                         QColor(250, 250, 245));
        const double s = 10 * MarkedPhoto::kPixelsPerMm;
        for (const QPointF &corner : {QPointF(0, 0), QPointF(290, 0), QPointF(0, 190), QPointF(290, 190)})
            painter.fillRect(QRectF(MarkedPhoto::sheetPixel(corner.x(), corner.y()), QSizeF(s, s)), Qt::black);
        painter.setBrush(QColor(20, 20, 20));
        for (const QPointF &dot : MarkedPhoto::dots())
            painter.drawEllipse(MarkedPhoto::sheetPixel(dot.x(), dot.y()), 6.0, 6.0);
    }
    // Light falling off to the right, a slight blur and sensor noise.
    std::normal_distribution<double> noise(0.0, 4.0);
    QImage blurred = image;
    for (int y = 1; y < h - 1; ++y) {
        const QRgb *up = reinterpret_cast<const QRgb *>(image.constScanLine(y - 1));
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const QRgb *down = reinterpret_cast<const QRgb *>(image.constScanLine(y + 1));
        QRgb *out = reinterpret_cast<QRgb *>(blurred.scanLine(y));
        for (int x = 1; x < w - 1; ++x) {
            const double light = 1.05 - 0.25 * x / w;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                auto channel = [k](QRgb p) { return k == 0 ? qRed(p) : k == 1 ? qGreen(p) : qBlue(p); };
                const double v = (4 * channel(row[x]) + channel(row[x - 1]) + channel(row[x + 1]) + channel(up[x])
                                  + channel(down[x])) / 8.0;
                c[k] = std::clamp(int(std::lround(v * light + noise(random))), 0, 255);
            }
            out[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    photo.image = blurred;
    return photo;
}

// Points of a path with its curves cut into pieces far below 0.05 pixel.
inline QList<QPolygonF> flattened(const QPainterPath &path)
{
    QList<QPolygonF> rings;
    QPolygonF ring;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (ring.size() > 2)
                rings << ring;
            ring = QPolygonF() << QPointF(e.x, e.y);
        } else if (e.isLineTo()) {
            ring << QPointF(e.x, e.y);
        } else if (e.isCurveTo()) {
            const QPointF p0 = ring.last(), p1(e.x, e.y), p2(path.elementAt(i + 1).x, path.elementAt(i + 1).y),
                          p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            for (int k = 1; k <= 64; ++k) {
                const double t = k / 64.0, u = 1 - t;
                ring << u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
            }
            i += 2;
        }
    }
    if (ring.size() > 2)
        rings << ring;
    return rings;
}

} // namespace TraceImages
