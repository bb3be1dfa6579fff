#include "CSVGView.h"

#include "app/AutoSaveCopy.h"
#include "app/CanvasTextDialog.h"

#include "CanvasDragLayer.h"
#include "CanvasTileCache.h"
#include "CSVGRulerItem.h"
#include "CSVGScene.h"
#include "CanvasHost.h"
#include "SelectRubberBand.h"
#include "SVGCurveItem.h"
#include "SVGGraphicsSelectionItem.h"
#include "SVGPathItem.h"
#include "edit/CSVGDrawingTools.h"
#include "edit/CSVGIntersectionCheck.h"
#include "edit/CSVGPathDrawing.h"
#include "edit/CSVGRotation.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGSelectionTool.h"
#include "edit/CSVGTools.h"
#include "geometry/WarningPrompter.h"
#include "svg/CSVGElementPath.h"
#include "svg/context/CSVGContext.h"
#include "svg/EditSession.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

Qt::KeyboardModifiers modifiersOf(const QInputEvent *event)
{
    return event->modifiers() | QGuiApplication::keyboardModifiers();
}

} // namespace

CSVGView::CSVGView(CanvasHost *frame) : QGraphicsView(static_cast<QWidget *>(nullptr)), m_frame(frame)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocus();
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setTransform(QTransform());

    m_session.follow(&m_document);
    m_scene = new CSVGScene(frame, &m_session);
    setScene(m_scene);
    m_scene->setDocument(&m_document);
    setAlignment(Qt::AlignCenter);
    m_document.setPageRect(m_scene->canvasSceneRect());

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing, false);
    setRenderHint(QPainter::TextAntialiasing, false);
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setCacheMode(QGraphicsView::CacheBackground);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    // Every item restores the painter itself; the view need not save it around each one.
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
    // The canvas's own handlers do all the work of the mouse; the scene's items take
    // no input, and handing every press to the scene costs a position search over all items.
    setInteractive(false);
    // Every item keeps its painting as a device pixmap; Qt's 10 MB default holds the
    // pixmaps of only a few hundred shapes, after which repaints redraw from scratch.
    QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), kItemCacheKilobytes));

    m_autosave = std::make_unique<AutoSaveCopy>(m_document, [this] { return autosaveName(); });
    const int seconds = CSVGContext::instance().value(QStringLiteral("AutoSaveInterval")).toInt();
    // A negative interval switches autosaving off.
    m_autosaveTimerId = seconds < 0 ? -1 : startTimer(seconds * 1000, Qt::CoarseTimer);
    // A new drawing has nothing to save yet.
    m_document.setModified(false);
    m_tiles = new CanvasTileCache(this);
    // This canvas shows a drag of the selection itself, moving one image; the shapes
    // take the move when the button is released.
    m_dragLayer = new CanvasDragLayer(this);
    m_session.toolState().holdDragMoves = true;
    connect(m_scene, &CSVGScene::shapeAreaChanged, this, [this](const QRectF &r) {
        m_tiles->invalidate(r);
        showShapeArea(r);
    });
    connect(m_scene, &CSVGScene::allShapesChanged, this, [this] {
        m_tiles->invalidateAll();
        viewport()->update();
    });
    // Every change of the scene reaches the screen from here: shapes, the selection
    // frame, rulers and previews. The painting through the cached squares never
    // runs the base paint, so the base's own update bookkeeping would wait forever.
    connect(m_scene, &QGraphicsScene::changed, this, &CSVGView::showSceneChanges);
    // A tool switch ends the gesture of the tool that was active.
    connect(&m_document, &CSVGDocument::toolChanged, this, &CSVGView::endGestures);
}

void CSVGView::setTileCaching(bool on)
{
    m_tiled = on;
    m_scene->setShapeItemsCached(!on);
    viewport()->update();
}

CSVGView::~CSVGView()
{
    // The text dialog asks its view about the pick while it goes: before the view's members go.
    delete m_textDialog.data();
    endGestures();
    dropAutosaveCopy();
    // The scene's items refer to the document's shapes: they go before the document.
    disconnect(m_scene, nullptr, this, nullptr);
    setScene(nullptr);
    delete m_scene;
    m_scene = nullptr;
    delete m_tiles;
    delete m_dragLayer;
}

void CSVGView::repaint()
{
    if (m_document.isSceneDirty())
        CSVGIntersectionCheck::postIntersectionCheck(&m_document, false);
    // Commands that move the selection (alignment, for one) leave the selection
    // itself as it was: its frame follows their result here, with the size fields.
    if (SVGGraphicsSelectionItem *selectionFrame = m_scene ? m_scene->selectionFrame() : nullptr)
        selectionFrame->onItemChanged();
    if (m_frame) {
        const QRectF b = m_document.selectionBounds();
        m_frame->updateSizeFields(b.width(), b.height());
    }
}

void CSVGView::showSceneChanges(const QList<QRectF> &sceneRects)
{
    const QRect visible = viewport()->rect();
    // Cut to what is in view first: the whole scene, mapped at a high zoom, leaves the pixel range.
    const QRectF inView = mapToScene(visible).boundingRect();
    // Two pixels more around each (antialiased edges reach past it), which also
    // gives a line's rectangle of no width an area.
    const double margin = 2.0 / std::max(1e-9, std::min(std::fabs(transform().m11()), std::fabs(transform().m22())));
    // Many changed shapes at once (a drop, an undo) make one rectangle: a region of
    // thousands of them costs more to build than the repaint of the whole view.
    const bool many = sceneRects.size() > 64;
    QRegion changed;
    QRect united;
    for (const QRectF &r : sceneRects) {
        const QRectF part = r.normalized().adjusted(-margin, -margin, margin, margin).intersected(inView);
        if (part.isEmpty())
            continue;
        const QRect pixels = mapFromScene(part).boundingRect().intersected(visible);
        if (many)
            united |= pixels;
        else
            changed += pixels;
    }
    if (many)
        changed = united;
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void CSVGView::showShapeArea(const QRectF &sceneRect)
{
    // Beyond as many as showSceneChanges keeps apart, one rectangle over them all.
    if (m_shapeAreas.size() < 64)
        m_shapeAreas.append(sceneRect.normalized());
    else
        m_shapeAreasBeyond |= sceneRect.normalized();
    if (!m_shapeAreasPosted) {
        m_shapeAreasPosted = true;
        QMetaObject::invokeMethod(this, &CSVGView::showShapeAreas, Qt::QueuedConnection);
    }
}

void CSVGView::showShapeAreas()
{
    m_shapeAreasPosted = false;
    QList<QRectF> areas = std::exchange(m_shapeAreas, {});
    if (!m_shapeAreasBeyond.isNull()) {
        for (const QRectF &r : qAsConst(areas))
            m_shapeAreasBeyond |= r;
        areas = {std::exchange(m_shapeAreasBeyond, QRectF())};
    }
    showSceneChanges(areas);
}

bool CSVGView::hasSelection(bool warn)
{
    if (!m_document.selectedElements().isEmpty())
        return true;
    if (warn)
        WarningPrompter::current().warning(CSVGView::tr("Warning"), CSVGView::tr("No selected pieces!"));
    return false;
}

void CSVGView::setTool(int tool)
{
    if (tool == CSVGTools::MovePoint && !hasSelection(true))
        return;
    if (tool == CSVGTools::Text)
        openTextDialog();
    CSVGTools::setTool(&m_document, m_session, tool);
    if (m_document.isSceneDirty())
        repaint();
}

double CSVGView::currentScale() const
{
    double pixelsPerMm = 96.0 / 25.4;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        if (screen->physicalSize().height() > 0)
            pixelsPerMm = screen->size().height() / screen->physicalSize().height();
    }
    const double pixelsPerUnit = transform().mapRect(QRectF(0, 0, 1, 1)).height();
    return pixelsPerUnit / pixelsPerMm;
}

void CSVGView::clampZoom(double &sx, double &sy) const
{
    const double c = currentScale();
    const double limit = CSVGContext::instance().value(QStringLiteral("ZoomLimit")).toDouble();
    const double n = sx * c;
    double wanted = sx;
    if (sx > 1 && n > limit)
        wanted = limit / c;
    else if (sx <= 1 && n < kMinScale)
        wanted = kMinScale / c;
    if (wanted != sx) {
        sy *= wanted / sx;
        sx = wanted;
    }
}

void CSVGView::zoomAt(double sx, double sy, const QPoint &anchor)
{
    clampZoom(sx, sy);
    const QPointF scenePoint = mapToScene(anchor);
    scale(sx, sy);
    const QPoint moved = mapFromScene(scenePoint);
    const QPoint centre = viewport()->rect().center();
    centerOn(mapToScene(centre + (moved - anchor)));
}

void CSVGView::zoomBy(double sx, double sy)
{
    clampZoom(sx, sy);
    const QPointF centre = mapToScene(viewport()->rect().center());
    scale(sx, sy);
    centerOn(centre);
}

void CSVGView::fitToContents()
{
    QRectF rect = m_scene->itemBounds();
    if (rect.isNull())
        rect = m_scene->canvasSceneRect();
    if (rect.isNull()) {
        const double c = currentScale();
        zoomBy(1 / c, 1 / c);
        return;
    }
    fitToRect(rect);
}

void CSVGView::fitToRect(QRectF rect)
{
    const double grow = std::max(0.02 * rect.height(), 0.02 * rect.width());
    rect.adjust(-grow, -grow, grow, grow);
    const QRectF mapped = transform().mapRect(rect);
    const double f = std::min(std::fabs(viewport()->width() / mapped.width()),
                              std::fabs(viewport()->height() / mapped.height()));
    zoomBy(f, f);
    centerOn(rect.center());
}

bool CSVGView::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key acts on the shapes where the drag has put them.
        CSVGSelectionTool::writeHeldDrag(&m_document, m_session);
        keyCommand(static_cast<QKeyEvent *>(event));
        repaint();
        return true;
    }
    return QGraphicsView::event(event);
}

void CSVGView::paintEvent(QPaintEvent *event)
{
    const double threshold = CSVGContext::instance().value(QStringLiteral("AntialiasingThreshold")).toDouble();
    const bool smooth = currentScale() > threshold;
    setRenderHint(QPainter::Antialiasing, smooth);
    setRenderHint(QPainter::TextAntialiasing, smooth);
    QMutexLocker locker(&CSVGScene::canvasMutex());
    try {
        if (m_tiled) {
            m_tiles->paint(event->region());
        } else {
            // The scene paints the items in it alone.
            m_scene->attachItems();
            QGraphicsView::paintEvent(event);
            QPainter painter(viewport());
            m_dragLayer->paint(&painter);
        }
    } catch (...) {
        // The next paint starts afresh.
    }
}

void CSVGView::resizeEvent(QResizeEvent *event)
{
    // The base keeps the scroll ranges in step with the viewport, which zooming relies on.
    QGraphicsView::resizeEvent(event);
    CSVGSelectionCommands::setViewportSize(&m_document, m_session, viewport()->width(), viewport()->height());
    repaint();
}

void CSVGView::wheelEvent(QWheelEvent *event)
{
    if (m_leftDown || m_rightDown || m_middleDown || event->buttons() != Qt::NoButton) {
        event->ignore();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    if (steps >= 1)
        zoomAt(std::pow(kWheelZoomIn, steps), std::pow(kWheelZoomIn, steps), event->position().toPoint());
    else if (steps <= -1)
        zoomAt(std::pow(kWheelZoomOut, -steps), std::pow(kWheelZoomOut, -steps), event->position().toPoint());
    event->accept();
}

void CSVGView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_session.toolState().handleDisplay = !m_session.toolState().handleDisplay;
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CSVGView::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void CSVGView::refreshPickTolerance()
{
    const double scale = currentScale();
    if (std::fabs(scale) > 1e-5)
        m_session.setPickTolerance(1.0 / scale);
}

void CSVGView::applyCursor(int code)
{
    struct Image {
        const char *path;
        int x, y;
        Qt::CursorShape fallback;
    };
    static const Image images[] = {
        {nullptr, 0, 0, Qt::ArrowCursor},
        {":/images/drawcursor.png", 10, 10, Qt::CrossCursor},
        {":/images/zoomin.png", 8, 8, Qt::CrossCursor},
        {":/images/zoomout.png", 8, 8, Qt::CrossCursor},
        {":/images/movecursor.png", 12, 12, Qt::SizeAllCursor},
        {":/images/hand_open.png", 12, 12, Qt::OpenHandCursor},
        {":/images/select.png", 8, 8, Qt::PointingHandCursor},
        {":/images/hand_close.png", 12, 12, Qt::ClosedHandCursor},
        {":/images/drawcopy.png", 12, 12, Qt::DragCopyCursor},
        {nullptr, 0, 0, Qt::SizeHorCursor},
        {nullptr, 0, 0, Qt::SizeVerCursor},
        {nullptr, 0, 0, Qt::SizeBDiagCursor},
        {nullptr, 0, 0, Qt::SizeFDiagCursor},
    };
    if (code < 0 || code > 12)
        return;
    const Image &image = images[code];
    const QPixmap pixmap = image.path ? QPixmap(QString::fromLatin1(image.path)) : QPixmap();
    // Without the program's cursor images the nearest standard cursor stands in.
    viewport()->setCursor(pixmap.isNull() ? QCursor(image.fallback) : QCursor(pixmap, image.x, image.y));
}

void CSVGView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pickTextPosition(event->pos()))
        return;
    refreshPickTolerance();
    const int tool = m_document.currentTool();
    const QPointF p = mapToScene(event->pos());
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_pressPoint = event->pos();
        bool handleHit = false;
        if (tool == CSVGTools::MovePoint) {
            handleHit = CSVGSelectionQueries::handleAt(&m_document, m_session, p).element != nullptr;
            // Off the handles, a press on a straight edge starts bending it.
            if (nodeToolPress(tool, p, handleHit)) {
                QGraphicsView::mousePressEvent(event);
                return;
            }
        }
        bool band = false;
        if (tool == CSVGTools::Select) {
            const QRectF bounds = m_document.selectionBounds();
            band = !(m_document.selectedElements().size() && p.x() >= bounds.left() && p.x() <= bounds.right() &&
                     p.y() >= bounds.top() && p.y() <= bounds.bottom());
        } else if (m_document.isDrawingTool() && tool != CSVGTools::Arrow && !handleHit) {
            band = true;
        }
        if (band) {
            if (!m_rubberBand) {
                m_rubberBand = new SelectRubberBand(QRubberBand::Rectangle, this);
                m_rubberBand->setGeometry(QRect(m_pressPoint, QSize()));
                m_rubberBand->show();
            }
        } else if (tool == CSVGTools::Ruler) {
            if (!m_rulerInProgress) {
                m_rulerInProgress = new CSVGRulerItem(QLineF(p, p), this);
                m_scene->addItem(m_rulerInProgress);
            } else {
                m_rulers.append(m_rulerInProgress);
                m_rulerInProgress = nullptr;
            }
        } else if (tool != CSVGTools::MovePoint && nodeToolPress(tool, p, handleHit)) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        // A gesture that finished its operation has returned to the select tool; the
        // press is not a selection press as well.
        const QList<CSVGElement *> selectedBefore = m_document.selectedElements();
        if (m_document.currentTool() == tool || tool == CSVGTools::PlaceCopy)
            toolPress(event);
        // A drag of the selection may follow: its image is begun while the mouse rests.
        if (m_document.currentTool() == CSVGTools::Select && m_session.toolState().holdDragMoves &&
            !m_document.selectedElements().isEmpty())
            m_dragLayer->prepare(m_document.selectedElements().isSharedWith(selectedBefore));
    } else if (event->button() == Qt::RightButton) {
        if (tool == CSVGTools::Arrow) {
            CSVGTools::setTool(&m_document, m_session, CSVGTools::Select);
        } else if (!nodeToolRightPress(tool, p)) {
            // The start of a rotation drag.
            m_lastMousePoint = event->pos();
            m_rightDown = true;
            m_rotationCentre = m_document.selectionBounds().center();
        }
    } else if (event->button() == Qt::MiddleButton) {
        if (!m_document.hasTearLine()) {
            m_middleDown = true;
            m_lastMousePoint = event->pos();
            middlePress(event);
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void CSVGView::mouseMoveEvent(QMouseEvent *event)
{
    refreshPickTolerance();
    const int tool = m_document.currentTool();
    const bool bandTool = tool == CSVGTools::Select || m_document.isDrawingTool();
    if (bandTool && m_leftDown && m_rubberBand) {
        m_rubberBand->setGeometry(QRect(m_pressPoint, event->pos()).normalized());
    } else if (tool == CSVGTools::Select && m_rightDown) {
        rotateByDrag(event->pos());
    } else if (tool == CSVGTools::MovePoint && m_bendPreview) {
        nodeToolMove(tool, mapToScene(event->pos()));
    } else if (tool != CSVGTools::Ruler && tool != CSVGTools::MirrorRight && tool != CSVGTools::Split) {
        if (m_middleDown) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (m_lastMousePoint.x() - event->x()));
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (m_lastMousePoint.y() - event->y()));
            m_lastMousePoint = event->pos();
        } else {
            if (tool == CSVGTools::Path && m_pathItem) {
                QPointF p = mapToScene(event->pos());
                const bool onStart = CSVGPathDrawing::snapToStart(&m_document, m_session, m_pathItem->element(), p);
                applyCursor(onStart ? CSVGTools::HandleCursor : CSVGTools::ShapeCursor);
                CSVGPathDrawing::pathToolMove(&m_document, m_session, m_pathItem->element(), p);
                m_pathItem->setMoved(true);
                m_scene->update();
            }
            toolMove(event);
        }
    } else if ((tool == CSVGTools::MirrorRight || tool == CSVGTools::Split) && m_cutLine) {
        nodeToolMove(tool, mapToScene(event->pos()));
    } else if (tool == CSVGTools::Ruler && m_rulerInProgress) {
        QPointF p = mapToScene(event->pos());
        if ((modifiersOf(event) & Qt::ControlModifier) || m_session.toolState().orthogonal)
            p = CSVGSelectionQueries::constrainToAxis(m_rulerInProgress->line().p1(), p);
        m_rulerInProgress->setLine(QLineF(m_rulerInProgress->line().p1(), p));
        m_rulerInProgress->update();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CSVGView::endBand()
{
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

void CSVGView::mouseReleaseEvent(QMouseEvent *event)
{
    const int tool = m_document.currentTool();
    if (tool == CSVGTools::Select && m_rubberBand) {
        const QRectF rect = mapToScene(m_rubberBand->geometry()).boundingRect();
        if (!rect.isEmpty()) {
            if (!(modifiersOf(event) & Qt::ShiftModifier))
                m_document.clearSelection();
            const CSVGRect band(rect.x(), rect.y(), rect.width(), rect.height());
            for (CSVGElement *e : CSVGSelectionQueries::shapesCrossingRect(&m_document, band)) {
                m_document.selectElement(e, QColor(0, 255, 0));
                e->emitChanged();
            }
        }
        endBand();
    } else {
        nodeToolRelease(tool, event);
    }
    if (event->button() == Qt::LeftButton) {
        toolRelease(event);
        m_leftDown = false;
    } else if (event->button() == Qt::RightButton) {
        rightRelease(event);
        m_rightDown = false;
    } else if (event->button() == Qt::MiddleButton) {
        middleRelease(event);
        m_middleDown = false;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void CSVGView::runGuarded(const char *handler, const std::function<void()> &step)
{
    // A tool step that throws leaves the drawing as far as it got; the canvas goes on.
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("%s: %s", handler, e.what());
    } catch (...) {
        qWarning("%s: an exception of unknown type", handler);
    }
}

void CSVGView::toolPress(QMouseEvent *event)
{
    QMutexLocker locker(&m_viewMutex);
    runGuarded("tool press", [&] {
        const QPointF p = mapToScene(event->pos());
        int tool = m_document.currentTool();
        const Qt::KeyboardModifiers mods = modifiersOf(event);
        // A pending copy is placed first; the press then goes on as a selection press.
        if (tool == CSVGTools::PlaceCopy && placeCopy(p))
            tool = CSVGTools::Select;
        if (tool == CSVGTools::CustomShape) {
            m_document.importAtPosition(QApplication::clipboard()->text(), CSVGPoint(p.x(), p.y()));
        } else if (tool != CSVGTools::Text) {
            const bool additive = (tool == CSVGTools::Select || tool == CSVGTools::DeleteFeature)
                                      ? bool(mods & Qt::ShiftModifier)
                                      : bool(mods & Qt::ControlModifier);
            applyCursor(CSVGDrawingTools::drawToolPress(&m_document, m_session, p, additive, mods & Qt::AltModifier));
        }
        if (m_frame)
            m_frame->updateActions();
    });
}

void CSVGView::toolRelease(QMouseEvent *event)
{
    QMutexLocker locker(&m_viewMutex);
    runGuarded("tool release", [&] {
        const QPointF p = mapToScene(event->pos());
        const int code =
            CSVGDrawingTools::drawToolRelease(&m_document, m_session, p, modifiersOf(event) & Qt::ControlModifier);
        repaint();
        applyCursor(code);
        if (m_frame)
            m_frame->updateActions();
    });
}

void CSVGView::toolMove(QMouseEvent *event)
{
    QMutexLocker locker(&m_viewMutex);
    runGuarded("tool move", [&] {
        const QPointF p = mapToScene(event->pos());
        const Qt::KeyboardModifiers mods = modifiersOf(event);
        if (m_document.currentTool() == CSVGTools::PlaceCopy)
            followCopy(p);
        applyCursor(CSVGDrawingTools::drawToolMove(&m_document, m_session,
            p, mods & Qt::ControlModifier, mods & Qt::AltModifier));
        if (m_session.toolState().dragHeld)
            viewport()->update();
        if (m_frame)
            m_frame->showCoordinates(p);
    });
}

void CSVGView::rightRelease(QMouseEvent *event)
{
    {
        QMutexLocker locker(&m_viewMutex);
        runGuarded("right release", [&] {
            if (m_document.currentTool() == CSVGTools::Select && m_rightDown) {
                CSVGRotation::rotateSelection(&m_document, m_session, 0, m_rotationCentre, true);
                repaint();
            } else if (m_document.currentTool() == CSVGTools::Path && m_pathItem) {
                // The path as it stands now, not as at the last press, is what ends.
                CSVGElementPath *path = m_pathItem->element();
                CSVGPathDrawing::rememberPress(path);
                CSVGPathDrawing::pathToolMove(&m_document, m_session, path, CSVGPathDrawing::noPoint());
                finishPath(true);
            } else {
                CSVGTools::cancelPress(&m_document, m_session, event->pos());
            }
            CSVGTools::setTool(&m_document, m_session, CSVGTools::Select);
        });
    }
    applyCursor(CSVGTools::ArrowCursor);
}

void CSVGView::middlePress(QMouseEvent *event)
{
    applyCursor(CSVGTools::beginPan(&m_document, m_session, mapToScene(event->pos())));
}

void CSVGView::middleRelease(QMouseEvent *event)
{
    applyCursor(CSVGTools::endPan(&m_document, m_session, mapToScene(event->pos())));
}

void CSVGView::keyCommand(QKeyEvent *event)
{
    bool changed = false;
    switch (event->key()) {
    case Qt::Key_Down:
        changed = CSVGSelectionCommands::nudgeDown(&m_document, m_session);
        break;
    case Qt::Key_Up:
        changed = CSVGSelectionCommands::nudgeUp(&m_document, m_session);
        break;
    case Qt::Key_Left:
        changed = CSVGSelectionCommands::nudgeLeft(&m_document, m_session);
        break;
    case Qt::Key_Right:
        changed = CSVGSelectionCommands::nudgeRight(&m_document, m_session);
        break;
    case Qt::Key_Escape:
        CSVGTools::cancelPress(&m_document, m_session, QCursor::pos());
        // Ends a path as it stood at the last press, and any other gesture.
        endGestures();
        setTool(CSVGTools::Select);
        break;
    case Qt::Key_A:
        if (event->modifiers() & Qt::ControlModifier) {
            m_document.selectAll();
            repaint();
        }
        break;
    default:
        break;
    }
    if (changed)
        m_blinkClock = QDateTime::currentDateTime();
    if (m_document.currentTool() == CSVGTools::MovePoint) {
        const QPointF nudge = CSVGTools::nudgeOffset();
        const int unit = CSVGContext::instance().unit();
        QToolTip::showText(QCursor::pos(), QStringLiteral("%1,%2")
                                               .arg(CSVGContext::lengthText(nudge.x(), true, unit, 3).trimmed(),
                                                    CSVGContext::lengthText(nudge.y(), true, unit, 3).trimmed()));
    }
    if (m_frame)
        m_frame->updateActions();
}
