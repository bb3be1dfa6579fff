/*
 * Paints a path as a selected, interactive shape through ShapePainter, then adds the two handles
 * of its end node when the last segment is a cubic curve.
 */
#include "SVGPathItem.h"

#include "CSVGView.h"
#include "ShapePainter.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGPathSegCurvetoCubic.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

SVGPathItem::SVGPathItem(CSVGElementPath *element, CSVGView *view) : m_view(view), m_element(element) {}

QRectF SVGPathItem::boundingRect() const
{
    if (!m_element || !m_element->ownerDocument())
        return QRectF();
    const QRectF r = m_element->transformedPath().controlPointRect();
    // The margin is 1 % of the longer side but at least 25.4: an outline 1000 wide gets 25.4, one
    // 4000 wide gets 40.
    const double m = std::max(0.01 * std::max(r.width(), r.height()), 25.4);
    return r.adjusted(-m, -m, m, m);
}

void SVGPathItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_element)
        return;
    ShapePainter(m_view ? &m_view->session() : nullptr)
        .paint(painter, m_element, CSVGMatrix(), true, false, true, false);
    CSVGPathSeg *seg = m_element->segmentFromEnd(1);
    if (!seg || seg->segType() != CSVGPathSeg::CurvetoCubic)
        return;
    auto *cubic = static_cast<CSVGPathSegCurvetoCubic *>(seg);
    const QPointF end(cubic->x, cubic->y), c2(cubic->x2, cubic->y2);
    // The second handle is the last control point mirrored through the end node: end (200, 100)
    // and c2 (100, 100) give h (300, 100), a length of 200 and squares of side 4, moved back by 2
    // to centre them.
    const QPointF h = 2 * end - c2;
    const double length = QLineF(h, c2).length();
    const int side = int(length / 50);
    const double off = length / 100;
    painter->fillRect(QRectF(std::trunc(h.x() - off), std::trunc(h.y() - off), side, side), Qt::red);
    painter->fillRect(QRectF(std::trunc(c2.x() - off), std::trunc(c2.y() - off), side, side), Qt::red);
    painter->save();
    QPen pen = painter->pen();
    // Width 0 makes the pen cosmetic, one pixel wide at every zoom.
    pen.setWidth(0);
    pen.setColor(Qt::blue);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->drawLine(QLineF(h, c2));
    painter->restore();
}
