#include "CSVGGraphicsItem.h"

#include "CSVGScene.h"
#include "ShapePainter.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

CSVGGraphicsItem::CSVGGraphicsItem(CSVGElementShape *shape, const EditSession *session, QGraphicsItem *parent,
                                   QGraphicsScene *scene, bool detached)
    : QGraphicsItem(parent), m_session(session), m_madeFor(shape)
{
    m_elementId = shape->getId();
    m_document = shape->ownerDocument();
    // Mostly the shape holds its id itself: the lookup by id is answered without
    // a probe into the id table, which a large drawing keeps far out of the caches.
    if (m_document && m_document->ids().holdsUnder(shape, m_elementId)) {
        m_foundShape = shapeOf(shape);
        m_foundAt = m_document->ids().generation();
        m_found = true;
    }
    m_bounds = computeBounds();
    if (shape->tagName() == QLatin1String("image"))
        setZValue(-100);
    if (!detached)
        join(parent ? nullptr : scene, shape);
}

void CSVGGraphicsItem::attach(QGraphicsScene *scene)
{
    // Found again by id: a shape deleted since the item was made is not followed.
    if (!m_attached)
        join(scene, element());
}

void CSVGGraphicsItem::join(QGraphicsScene *scene, CSVGElementShape *shape)
{
    m_attached = true;
    // The scene hands over the changes and the end of this shape from now on.
    m_followed = shape;
    if (scene && !parentItem()) {
        if (auto *canvas = qobject_cast<CSVGScene *>(scene)) {
            // Hidden before it joins, so that joining marks nothing for Qt's pass over
            // changed items either.
            setVisible(canvas->shapeItemsShown());
            setParentItem(canvas->shapeLayer());
        } else {
            scene->addItem(this);
        }
    }
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    setFlag(ItemSendsGeometryChanges, true);
    // No item data: Qt keeps it in a map of its own, a node and a map per item, which a
    // million items fill with a few hundred megabytes. The scene sets the cache mode.
    setAcceptDrops(false);
    setAcceptHoverEvents(false);
}

CSVGElementShape *CSVGGraphicsItem::shapeOf(CSVGElement *element)
{
    return (element && element->isShape()) ? element->toShape() : nullptr;
}

CSVGElementShape *CSVGGraphicsItem::element() const
{
    if (!m_document)
        return nullptr;
    const quint64 generation = m_document->ids().generation();
    if (!m_found || m_foundAt != generation) {
        m_foundShape = shapeOf(m_document->getElementById(m_elementId));
        m_foundAt = generation;
        m_found = true;
    }
    return m_foundShape;
}

bool CSVGGraphicsItem::readyToPaintOnAnyThread() const
{
    CSVGElementShape *shape = element();
    return shape && shape->readyToPaintOnAnyThread();
}

QRectF CSVGGraphicsItem::computeBounds() const
{
    CSVGElementShape *shape = element();
    if (!shape)
        return QRectF();
    const CSVGRect b = shape->bounds();
    QRectF r(b.x, b.y, b.width, b.height);
    const int tool = m_document->currentTool();
    if (tool == 27) {
        for (ElementHighlight *h : m_document->selection().highlights().highlights()) {
            if (h->element() != shape)
                continue;
            for (const ElementHighlight::FrameLine &line : h->frameLines())
                r = r.united(QRectF(QPointF(line.first.x, line.first.y), QPointF(line.second.x, line.second.y))
                                 .normalized());
            for (const HighlightNode &node : h->nodes())
                r = r.united(QRectF(node.position.x, node.position.y, 0, 0));
        }
    } else if (tool != 10 && m_session && m_session->isCommentShown()) {
        r = r.united(shape->labelRect());
    }
    const double grow = std::max(0.01 * std::max(r.width(), r.height()), 25.4);
    return r.adjusted(-grow, -grow, grow, grow);
}

QRectF CSVGGraphicsItem::boundingRect() const
{
    // Qt asks for the rectangle many times per paint; it is recomputed when the
    // shape changes (onElementChanged) or the tool or display flags do (refreshBounds).
    return m_bounds;
}

void CSVGGraphicsItem::refreshBounds()
{
    const QRectF bounds = computeBounds();
    if (bounds != m_bounds) {
        // Hidden from Qt's scene (the squares paint it) Qt is not told: it would mark the
        // shape layer changed, and its next pass would walk every shape under it. Shown
        // again, the item is taken afresh.
        if (isVisible())
            prepareGeometryChange();
        const QRectF old = m_bounds;
        m_bounds = bounds;
        if (auto *canvas = qobject_cast<CSVGScene *>(scene()))
            canvas->noteItemMoved(this, old);
    }
}

void CSVGGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    CSVGElementShape *shape = element();
    if (!shape)
        return;
    const bool selected = m_document->selection().contains(shape);
    const bool intersected = m_document->isIntersected(shape);
    ShapePainter(m_session).paint(painter, shape, CSVGMatrix(), selected, intersected, true, false);
}

void CSVGGraphicsItem::onElementChanged()
{
    followChange(true);
}

void CSVGGraphicsItem::followChange(bool noteRound)
{
    // The canvas's cached squares under the old and the new painting go.
    auto *canvas = qobject_cast<CSVGScene *>(scene());
    const QRectF old = m_bounds;
    if (canvas) {
        m_refreshedRound = canvas->changeRound();
        if (noteRound)
            canvas->noteItemRefreshed(this, element());
    }
    refreshBounds();
    // A shape that kept its place (a change of colour or selection) has one area; a
    // short move one rectangle over both places.
    if (canvas) {
        if (m_bounds == old || m_bounds.intersects(old)) {
            canvas->noteShapeArea(m_bounds == old ? old : old.united(m_bounds));
        } else {
            canvas->noteShapeArea(old);
            canvas->noteShapeArea(m_bounds);
        }
    }
    updateIfShown();
}

void CSVGGraphicsItem::updateIfShown()
{
    // The canvas's view repaints the areas the scene notes itself.
    if (isVisible())
        update();
}

void CSVGGraphicsItem::onElementDestroyed()
{
    m_document = nullptr;
    m_followed = nullptr;
}
