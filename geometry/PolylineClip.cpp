#include "PolylineClip.h"

#include <cmath>

namespace {

struct ClipBounds
{
    double left, top, right, bottom;
};

int outCode(double x, double y, const ClipBounds &b)
{
    int code = 0;
    if (y < b.top)
        code = 2;
    else if (y > b.bottom)
        code = 1;
    if (x < b.left)
        code += 4;
    else if (x > b.right)
        code += 8;
    return code;
}

// Clips the segment in place; false when nothing of it is inside.
bool clipSegment(QPointF &a, QPointF &b, const ClipBounds &bounds)
{
    double x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
    int c0 = outCode(x0, y0, bounds);
    int c1 = outCode(x1, y1, bounds);
    // Each pass moves one end onto a bound, which clears at least one bit;
    // the cap only guards against rounding ping-pong.
    for (int pass = 0; pass < 8 && (c0 | c1); ++pass) {
        if (c0 & c1)
            return false;
        const int code = c0 ? c0 : c1;
        double x = 0.0, y = 0.0;
        if (code & 2) {
            y = bounds.top;
            x = x0 + (bounds.top - y0) * (x1 - x0) / (y1 - y0);
        } else if (code & 1) {
            y = bounds.bottom;
            x = x0 + (bounds.bottom - y0) * (x1 - x0) / (y1 - y0);
        } else if (code & 8) {
            x = bounds.right;
            y = y0 + (bounds.right - x0) * (y1 - y0) / (x1 - x0);
        } else {
            x = bounds.left;
            y = y0 + (bounds.left - x0) * (y1 - y0) / (x1 - x0);
        }
        if (code == c0) {
            x0 = x;
            y0 = y;
            c0 = outCode(x0, y0, bounds);
        } else {
            x1 = x;
            y1 = y;
            c1 = outCode(x1, y1, bounds);
        }
    }
    if (c0 | c1)
        return false;
    a = QPointF(x0, y0);
    b = QPointF(x1, y1);
    return true;
}

} // namespace

QVector<QPolygonF> clipPolylineToRect(const QPolygonF &polyline, const QRectF &rect, double extra)
{
    QVector<QPolygonF> result;
    if (polyline.size() < 2)
        return result;
    const ClipBounds bounds{rect.left(), rect.top(), rect.right() + extra, rect.bottom()};
    QPolygonF current;
    for (int i = 0; i + 1 < polyline.size(); ++i) {
        QPointF a = polyline.at(i);
        QPointF b = polyline.at(i + 1);
        const bool hadLength = a != b;
        if (!clipSegment(a, b, bounds))
            continue;
        // A segment that only touches a bound would leave a lone point,
        // which the cutter would take as a stab of the knife.
        if (hadLength && a == b)
            continue;
        if (!current.isEmpty() && current.last() == a) {
            current.append(b);
        } else {
            if (!current.isEmpty())
                result.append(current);
            current = QPolygonF();
            current << a << b;
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

namespace CSVGUtils {

QRectF firstCutWindow(double segmentLength)
{
    return QRectF(0.0, kWindowTop, segmentLength, kWindowHeight);
}

std::vector<QVector<QPolygonF>> clipIntoWindows(const QList<QPolygonF> &polylines, const QRectF &window,
                                                double overlap)
{
    std::vector<QVector<QPolygonF>> windows;
    const double width = window.width();
    if (!(width > 0.0) || !std::isfinite(width) || !std::isfinite(window.left()))
        return windows;
    if (!std::isfinite(overlap))
        overlap = 0.0;
    QRectF w = window;
    // Points with a non-finite coordinate split their polyline: a NaN point
    // would pass every bound and keep the window loop going for ever.
    QVector<QPolygonF> polygons;
    for (const QPolygonF &p : polylines) {
        QPolygonF part;
        for (const QPointF &pt : p) {
            if (std::isfinite(pt.x()) && std::isfinite(pt.y())) {
                part.append(pt);
            } else {
                if (part.size() >= 2)
                    polygons.append(part);
                part.clear();
            }
        }
        if (part.size() >= 2)
            polygons.append(part);
    }
    while (!polygons.isEmpty()) {
        QVector<QPolygonF> entry;
        QVector<QPolygonF> rest;
        QRectF restRect = w.translated(width, 0.0);
        restRect.setWidth(kRestWidth);
        for (const QPolygonF &p : polygons) {
            entry += clipPolylineToRect(p, w, overlap);
            rest += clipPolylineToRect(p, restRect, overlap);
        }
        windows.push_back(entry);
        polygons = rest;
        w.translate(width, 0.0);
    }
    return windows;
}

} // namespace CSVGUtils
