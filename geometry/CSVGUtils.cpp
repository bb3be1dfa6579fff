#include "CSVGUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct CubicSegment
{
    double ax, ay, bx, by, cx, cy, dx, dy;
    int depth;
};

} // namespace

void adaptiveBezierFlatten(const FlatteningTolerance &tolerance,
                           const QPointF &p0, const QPointF &p1,
                           const QPointF &p2, const QPointF &p3,
                           QPolygonF &polygon)
{
    if (!(tolerance.squared > 0.0))
        return;

    if (polygon.isEmpty() || polygon.last() != p0)
        polygon.append(p0);

    // Each split replaces the top entry and pushes one more, so the depth
    // bound also bounds the stack.
    std::array<CubicSegment, kMaxBezierSubdivisionDepth + 1> stack;
    int top = 0;
    stack[0] = {p0.x(), p0.y(), p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), 0};

    for (;;) {
        CubicSegment &s = stack[top];
        const double ux = 3.0 * s.bx - 2.0 * s.ax - s.dx;
        const double uy = 3.0 * s.by - 2.0 * s.ay - s.dy;
        const double vx = 3.0 * s.cx - 2.0 * s.dx - s.ax;
        const double vy = 3.0 * s.cy - 2.0 * s.dy - s.ay;
        const double measure = std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);

        // A non-finite measure can never get below the tolerance: take the
        // chord rather than subdivide without end.
        const bool split = std::isfinite(measure) && measure >= tolerance.squared
                           && s.depth < kMaxBezierSubdivisionDepth;
        if (!split) {
            if (top == 0)
                break;
            polygon.append(QPointF(s.dx, s.dy));
            --top;
            continue;
        }

        // de Casteljau at t = 0.5: the second half replaces the entry, the
        // first half goes on top so the curve is emitted from its start.
        const double abx = (s.ax + s.bx) * 0.5, aby = (s.ay + s.by) * 0.5;
        const double bcx = (s.bx + s.cx) * 0.5, bcy = (s.by + s.cy) * 0.5;
        const double cdx = (s.cx + s.dx) * 0.5, cdy = (s.cy + s.dy) * 0.5;
        const double abcx = (abx + bcx) * 0.5, abcy = (aby + bcy) * 0.5;
        const double bcdx = (bcx + cdx) * 0.5, bcdy = (bcy + cdy) * 0.5;
        const double mx = (abcx + bcdx) * 0.5, my = (abcy + bcdy) * 0.5;
        const int depth = s.depth + 1;
        const CubicSegment first{s.ax, s.ay, abx, aby, abcx, abcy, mx, my, depth};
        s = CubicSegment{mx, my, bcdx, bcdy, cdx, cdy, s.dx, s.dy, depth};
        stack[++top] = first;
    }

    polygon.append(p3);
}

QList<QPolygonF> CSVGUtils::flattenPath(const QPainterPath &path, const QTransform &transform,
                                        double threshold)
{
    QList<QPolygonF> result;
    if (path.isEmpty())
        return result;

    const int count = path.elementCount();
    // Mapping through the identity gives the point itself.
    const bool identity = transform.isIdentity();
    QPolygonF current;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (current.size() > 1)
                result.append(current);
            current = QPolygonF();
            // One point per element up to the next sub-path: exact for lines.
            {
                int next = i + 1;
                while (next < count && path.elementAt(next).type != QPainterPath::MoveToElement)
                    ++next;
                current.reserve(std::max(16, next - i));
            }
            current.append(transform.map(QPointF(e.x, e.y)));
            break;
        case QPainterPath::LineToElement: {
            // A run of lines goes in at once: long outlines are nothing else.
            int last = i + 1;
            while (last < count && path.elementAt(last).type == QPainterPath::LineToElement)
                ++last;
            const int from = current.size();
            current.resize(from + (last - i));
            QPointF *out = current.data() + from;
            for (int k = i; k < last; ++k) {
                const QPainterPath::Element &line = path.elementAt(k);
                *out++ = identity ? QPointF(line.x, line.y) : transform.map(QPointF(line.x, line.y));
            }
            i = last - 1;
            break;
        }
        case QPainterPath::CurveToElement: {
            // A curve always follows a point and carries two data elements.
            if (i == 0 || i + 2 >= count)
                break;
            const FlatteningTolerance tolerance(threshold);
            const QPointF p0 = transform.map(QPointF(path.elementAt(i - 1)));
            const QPointF p1 = transform.map(QPointF(e));
            const QPointF p2 = transform.map(QPointF(path.elementAt(i + 1)));
            const QPointF p3 = transform.map(QPointF(path.elementAt(i + 2)));
            adaptiveBezierFlatten(tolerance, p0, p1, p2, p3, current);
            i += 2;
            break;
        }
        default:
            break;
        }
    }
    if (current.size() > 1)
        result.append(current);
    return result;
}
