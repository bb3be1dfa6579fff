/*
 * Draws a path of exactly three points as a green hairline curve.
 */
#include "SVGCurveItem.h"

#include <QPainter>

void SVGCurveItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPainterPath p = path();
    if (p.elementCount() != 3)
        return;
    const QPointF p0 = p.elementAt(0), p1 = p.elementAt(1), p2 = p.elementAt(2);
    QPainterPath curve(p0);
    // The same quadratic curve as a cubic: (0,0), (3,3), (6,0) give control points (2,2) and
    // (4,2).
    curve.cubicTo((p0 + 2 * p1) / 3, (2 * p1 + p2) / 3, p2);
    const QPen old = painter->pen();
    QPen pen = old;
    pen.setWidth(0);
    pen.setColor(Qt::green);
    painter->setPen(pen);
    painter->drawPath(curve);
    painter->setPen(old);
}
