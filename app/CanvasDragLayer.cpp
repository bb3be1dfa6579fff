#include "CanvasDragLayer.h"

#include "CSVGGraphicsItem.h"
#include "CSVGScene.h"
#include "CSVGView.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

void CanvasDragLayer::paint(QPainter *painter)
{
    const DocumentToolState &state = m_view->session().toolState();
    if (!state.dragHeld || !state.buttonDown) {
        m_image = QImage();
        return;
    }
    const QTransform viewTransform = m_view->viewportTransform();
    if (m_image.isNull() || viewTransform != m_viewTransform)
        build();
    const QPointF moved = viewTransform.map(state.heldDrag) - viewTransform.map(QPointF());
    painter->save();
    painter->resetTransform();
    painter->drawImage(moved, m_image);
    painter->restore();
}

void CanvasDragLayer::build()
{
    m_viewTransform = m_view->viewportTransform();
    QWidget *viewport = m_view->viewport();
    m_image = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    CSVGScene *scene = m_view->svgScene();
    if (!scene)
        return;
    const QRectF inView = m_viewTransform.inverted().mapRect(QRectF(viewport->rect()));
    QPainter painter(&m_image);
    painter.setRenderHints(m_view->renderHints());
    QStyleOptionGraphicsItem option;
    const auto &items = scene->itemMap();
    for (CSVGElement *e : m_view->document().selectedElements()) {
        CSVGGraphicsItem *item = e->isShape() ? items.value(e->toShape()) : nullptr;
        if (!item || !item->isVisible() || !item->sceneBoundingRect().intersects(inView))
            continue;
        painter.setWorldTransform(item->deviceTransform(m_viewTransform));
        option.exposedRect = item->boundingRect();
        item->paint(&painter, &option, nullptr);
    }
}
