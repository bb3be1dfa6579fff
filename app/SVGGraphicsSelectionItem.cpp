#include "SVGGraphicsSelectionItem.h"

#include "edit/CSVGSelectionQueries.h"
#include "svg/CSVGDocument.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

SVGGraphicsSelectionItem::SVGGraphicsSelectionItem(CSVGDocument *document)
    : QObject(nullptr), QGraphicsRectItem(nullptr), m_document(document)
{
    setFlag(ItemSendsGeometryChanges, true);
    setAcceptDrops(false);
    setAcceptHoverEvents(false);
    connect(document, &CSVGDocument::selectionChanged, this, &SVGGraphicsSelectionItem::onItemChanged);
}

void SVGGraphicsSelectionItem::onItemChanged()
{
    const QRectF bounds = CSVGSelectionQueries::selectedShapesBounds(m_document);
    QRectF r;
    QRectF b;
    if (!m_document->selectedElements().isEmpty()) {
        const double m = 0.03 * std::max(bounds.width(), bounds.height());
        r = bounds.adjusted(-m, -m, m, m);
        b = r.adjusted(-2.54, -2.54, 2.54, 2.54);
    }
    if (b != m_bounds) {
        prepareGeometryChange();
        setRect(r);
        m_bounds = b;
    }
    update();
}

void SVGGraphicsSelectionItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = rect();
    if (r.isEmpty())
        return;
    painter->save();
    const QColor colour(100, 170, 50, 255);
    QPen pen(colour, 0);
    pen.setDashPattern({5, 5});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QPointF centre = painter->transform().map(r.center());
    painter->resetTransform();
    painter->fillRect(QRectF(centre.x() - 2, centre.y() - 2, 4, 4), colour);
    painter->restore();
}
