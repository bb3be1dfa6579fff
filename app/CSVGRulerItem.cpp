/*
 * Draws a measured line in scene coordinates with a tick across each end and its length as text at
 * the middle. Painting and the bounding rectangle both take the text from the same method, so the
 * space reserved follows the label drawn. The label is sized in view pixels while line and ticks
 * are in scene units, so both methods convert between the two.
 */
#include "CSVGRulerItem.h"

#include "CSVGScene.h"
#include "CSVGView.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/Angles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Cosine and sine of a whole-degree turn, exact at the quarter turns.
QPointF turn(double degrees)
{
    if (degrees == 90 || degrees == -270)
        return QPointF(0, 1);
    if (degrees == 270 || degrees == -90)
        return QPointF(0, -1);
    if (degrees == 180 || degrees == -180)
        return QPointF(-1, 0);
    const double r = degrees * kPi / 180.0;
    return QPointF(std::cos(r), std::sin(r));
}

QPointF rotated(const QPointF &v, double degrees)
{
    // x holds the cosine and y the sine: (10, 0) turned by 90 gives (0, 10).
    const QPointF cs = turn(degrees);
    return QPointF(v.x() * cs.x() - v.y() * cs.y(), v.x() * cs.y() + v.y() * cs.x());
}

} // namespace

CSVGRulerItem::CSVGRulerItem(const QLineF &line, CSVGView *view) : QGraphicsLineItem(line), m_view(view)
{
    setZValue(CSVGScene::kOverlayZ);
}

QString CSVGRulerItem::lengthText() const
{
    return CSVGContext::lengthText(line().length(), false, CSVGContext::instance().unit(), 2);
}

QLineF CSVGRulerItem::tickAt(const QPointF &end, const QPointF &towards)
{
    const QLineF l(end, towards);
    // A line without length has no direction, and the division below would be by zero.
    if (l.length() <= 0)
        return QLineF(end, end);
    // Scaled to length 10: from (0, 0) towards (20, 0) this is (10, 0), and the tick runs from (0,
    // 10) to (0, -10).
    const QPointF along = (towards - end) * (10.0 / l.length());
    return QLineF(end + rotated(along, 90), end + rotated(along, -90));
}

QRectF CSVGRulerItem::boundingRect() const
{
    QRectF r = QGraphicsLineItem::boundingRect();
    if (m_view) {
        const QString text = lengthText();
        const QFontMetrics metrics(QApplication::font());
        const int w = metrics.horizontalAdvance(text);
        const int h = metrics.height();
        // Mapping two view points gives the label's pixel size in scene units at the current zoom.
        const QPointF a = m_view->mapToScene(QPoint(0, 0));
        const QPointF b = m_view->mapToScene(QPoint(w, h));
        r = r.united(QRectF(line().center(), QSizeF(b.x() - a.x(), b.y() - a.y())));
    }
    // Half the longer side is added all round: 100 by 20 becomes 200 by 120.
    const double m = std::max(r.width(), r.height()) / 2;
    return r.adjusted(-m, -m, m, m).normalized();
}

void CSVGRulerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QLineF l = line();
    // Written this way round, the test also stops a NaN length.
    if (!(l.length() > 0))
        return;
    painter->save();
    const QTransform world = painter->transform();
    // Mapped before the reset, which makes the text ignore the zoom.
    const QPointF at = world.map(l.center());
    painter->resetTransform();
    painter->drawText(QPoint(int(at.x()), int(at.y())), lengthText());
    painter->setTransform(world);
    QPen pen = painter->pen();
    // Width 0 is a cosmetic pen, one pixel wide at any zoom.
    pen.setWidth(0);
    pen.setColor(Qt::green);
    painter->setPen(pen);
    painter->drawLine(l);
    painter->drawLine(tickAt(l.p1(), l.p2()));
    painter->drawLine(tickAt(l.p2(), l.p1()));
    painter->restore();
}
