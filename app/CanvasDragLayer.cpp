#include "CanvasDragLayer.h"

#include "CanvasShapeRecord.h"
#include "CSVGScene.h"
#include "CSVGView.h"
#include "svg/EditSession.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>

void CanvasDragLayer::prepare(bool onKeptSelection)
{
    m_prepared = true;
    if (onKeptSelection)
        start();
    m_view->viewport()->update();
}

void CanvasDragLayer::reset()
{
    // The image's memory is kept for the next drag: the first touch of a viewport's
    // worth of new pages costs more than the shapes of a first move may.
    m_started = false;
    m_selection.clear();
    m_next = 0;
    m_prepared = false;
    m_shown = false;
}

void CanvasDragLayer::paint(QPainter *painter)
{
    const DocumentToolState &state = m_view->session().toolState();
    if (!state.buttonDown || (!state.dragHeld && !m_prepared)) {
        reset();
        return;
    }
    const QTransform viewTransform = m_view->viewportTransform();
    const QList<CSVGElement *> selected = m_view->document().selectedElements();
    // Any change of the drawing's selection list leaves it unshared with ours.
    if (!m_started || viewTransform != m_viewTransform || m_image.size() != m_view->viewport()->size() ||
        !selected.isSharedWith(m_selection))
        start();
    // A grab of the canvas (painting into another image than the window's) wants
    // the whole selection.
    QBackingStore *store = m_view->viewport()->window()->backingStore();
    const bool onScreen = store && painter->paintEngine() && painter->paintEngine()->paintDevice() == store->paintDevice();
    if (m_next < m_selection.size()) {
        paintShapes(onScreen ? kPaintBudgetMs : -1);
        if (m_next < m_selection.size())
            m_view->viewport()->update();
    }
    m_shown = state.dragHeld;
    if (!m_shown)
        return;
    const QPointF moved = viewTransform.map(state.heldDrag) - viewTransform.map(QPointF());
    painter->save();
    painter->resetTransform();
    painter->drawImage(moved, m_image);
    painter->restore();
}

void CanvasDragLayer::start()
{
    m_viewTransform = m_view->viewportTransform();
    if (m_image.size() != m_view->viewport()->size())
        m_image = QImage(m_view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    m_started = true;
    m_selection = m_view->document().selectedElements();
    m_next = 0;
}

void CanvasDragLayer::paintShapes(int budgetMs)
{
    CSVGScene *scene = m_view->svgScene();
    if (!scene) {
        m_next = m_selection.size();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QRectF inView = m_viewTransform.inverted().mapRect(QRectF(m_view->viewport()->rect()));
    QPainter painter(&m_image);
    painter.setRenderHints(m_view->renderHints());
    const auto &items = scene->itemMap();
    // At least one shape each time, so that the image is finished whatever the machine.
    do {
        CSVGElement *e = m_selection.at(m_next++);
        CanvasShapeRecord *item = e->isShape() ? items.value(e->toShape()) : nullptr;
        if (!item || !item->sceneBoundingRect().intersects(inView))
            continue;
        // The records lie in scene coordinates.
        painter.setWorldTransform(m_viewTransform);
        item->paint(&painter);
    } while (m_next < m_selection.size() && (budgetMs < 0 || clock.elapsed() < budgetMs));
}
