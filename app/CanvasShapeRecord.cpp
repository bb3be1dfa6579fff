#include "CanvasShapeRecord.h"

#include "CSVGScene.h"
#include "ShapePainter.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <QPainter>

#include <algorithm>

// Allocated for every shape of the drawing: kept within one block of the pool's.
static_assert(sizeof(CanvasShapeRecord) <= 128, "a shape's record grew beyond its pool block");

CanvasShapeRecord::CanvasShapeRecord(CSVGElementShape *shape, CSVGScene *scene, bool detached)
    : m_scene(scene), m_madeFor(shape)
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
    m_behind = shape->tagName() == QLatin1String("image");
    if (!detached)
        join(shape);
}

void CanvasShapeRecord::attach()
{
    // Found again by id: a shape deleted since the record was made is not followed.
    if (!m_attached)
        join(element());
}

void CanvasShapeRecord::join(CSVGElementShape *shape)
{
    m_attached = true;
    // The scene hands over the changes and the end of this shape from now on.
    m_followed = shape;
}

const EditSession *CanvasShapeRecord::session() const
{
    return m_scene ? m_scene->session() : nullptr;
}

CSVGElementShape *CanvasShapeRecord::shapeOf(CSVGElement *element)
{
    return (element && element->isShape()) ? element->toShape() : nullptr;
}

CSVGElementShape *CanvasShapeRecord::element() const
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

bool CanvasShapeRecord::readyToPaintOnAnyThread() const
{
    CSVGElementShape *shape = element();
    return shape && shape->readyToPaintOnAnyThread();
}

QRectF CanvasShapeRecord::computeBounds() const
{
    CSVGElementShape *shape = element();
    if (!shape)
        return QRectF();
    const CSVGRect b = shape->bounds();
    QRectF r(b.x, b.y, b.width, b.height);
    const int tool = m_document->currentTool();
    const EditSession *editing = session();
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
    } else if (tool != 10 && editing && editing->isCommentShown()) {
        r = r.united(shape->labelRect());
    }
    const double grow = std::max(0.01 * std::max(r.width(), r.height()), 25.4);
    return r.adjusted(-grow, -grow, grow, grow);
}

void CanvasShapeRecord::refreshBounds()
{
    const QRectF bounds = computeBounds();
    if (bounds != m_bounds) {
        CSVGScene *canvas = joinedScene();
        // An item of Qt's painting the record, if any, is told first (Qt's scene keeps
        // its old rectangle to repaint).
        if (canvas)
            canvas->noteItemMoving(this);
        const QRectF old = m_bounds;
        m_bounds = bounds;
        if (canvas)
            canvas->noteItemMoved(this, old);
    }
}

void CanvasShapeRecord::paint(QPainter *painter) const
{
    CSVGElementShape *shape = element();
    if (!shape)
        return;
    const bool selected = m_document->selection().contains(shape);
    const bool intersected = m_document->isIntersected(shape);
    ShapePainter(session()).paint(painter, shape, CSVGMatrix(), selected, intersected, true, false);
}

void CanvasShapeRecord::onElementChanged()
{
    followChange(true);
}

void CanvasShapeRecord::followChange(bool noteRound)
{
    // The canvas's cached squares under the old and the new painting go.
    CSVGScene *canvas = joinedScene();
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

void CanvasShapeRecord::updateIfShown()
{
    // The canvas's view repaints the areas the scene notes itself.
    if (CSVGScene *canvas = joinedScene())
        canvas->updateItemShown(this);
}

void CanvasShapeRecord::onElementDestroyed()
{
    m_document = nullptr;
    m_followed = nullptr;
}
