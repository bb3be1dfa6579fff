// The node tools' side of the canvas input: path drawing, the cut line of the
// mirror and split tools, the bend preview, marking bands and the rotation drag.
#include "CSVGView.h"

#include "CSVGRulerItem.h"
#include "CSVGScene.h"
#include "SelectRubberBand.h"
#include "SVGCurveItem.h"
#include "SVGPathItem.h"
#include "edit/CSVGHandleDrag.h"
#include "edit/CSVGMirrorCopy.h"
#include "edit/CSVGNodeEditing.h"
#include "edit/CSVGOutlineCutting.h"
#include "edit/CSVGPartialExpand.h"
#include "edit/CSVGPathDrawing.h"
#include "edit/CSVGPointDeletion.h"
#include "edit/CSVGRotation.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGTools.h"
#include "svg/CSVGElementPath.h"

#include <QGraphicsLineItem>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPen>

// Acts on a press for the node tools and returns true only when it has started a bend preview; the
// cut line and path tools return false even when they used the press.
bool CSVGView::nodeToolPress(int tool, QPointF p, bool handleHit)
{
    switch (tool) {
    case CSVGTools::MovePoint:
        if (!handleHit) {
            const QLineF edge = CSVGNodeEditing::edgeAtPoint(&m_document, m_session, p);
            // A line with both ends at the origin is the sign that no edge was hit.
            if (edge.p1() != QPointF() || edge.p2() != QPointF()) {
                delete m_bendPreview;
                m_bendPreview = new SVGCurveItem(this);
                // Start, middle and end give the path three elements; nodeToolMove moves the
                // middle one and nodeToolRelease hands the whole marker to bendEdge.
                QPainterPath marker(edge.p1());
                marker.lineTo(edge.center());
                marker.lineTo(edge.p2());
                m_bendPreview->setPath(marker);
                // The width is divided by the scale so that the line looks one pixel wide: at
                // scale 4 it is 0.25 scene units.
                QPen pen(Qt::green, 1.0 / currentScale(), Qt::DashDotDotLine);
                m_bendPreview->setPen(pen);
                m_scene->addItem(m_bendPreview);
                return true;
            }
        }
        return false;
    case CSVGTools::MirrorRight:
    case CSVGTools::Split:
        // The first press anchors a line of no length, nodeToolMove stretches it, and the second
        // press cuts from the anchor to p: presses at (10, 10) and (50, 10) give the cut (10, 10)
        // to (50, 10).
        if (!m_cutLine) {
            m_cutLine = new QGraphicsLineItem(QLineF(p, p));
            m_cutLine->setPen(QPen(Qt::black, 0));
            m_scene->addItem(m_cutLine);
        } else {
            // The member is cleared and the anchor read before the line is deleted, so no pointer
            // to a dead item is left while the document is cut.
            QGraphicsLineItem *line = m_cutLine;
            m_cutLine = nullptr;
            const QLineF cut(line->line().p1(), p);
            delete line;
            if (tool == CSVGTools::MirrorRight)
                CSVGMirrorCopy::mirrorRightAt(&m_document, m_session, cut);
            else
                CSVGOutlineCutting::splitShapesByLine(&m_document, m_session, cut);
            repaint();
        }
        return false;
    case CSVGTools::Path: {
        const ElementMark handle = CSVGSelectionQueries::handleAt(&m_document, m_session, p);
        // A press on a handle uses the handle's exact position instead of the mouse's.
        if (handle.element)
            p = QPointF(handle.position.x, handle.position.y);
        if (!m_pathItem) {
            auto *path = static_cast<CSVGElementPath *>(CSVGPathDrawing::startPath(&m_document, p));
            m_pathItem = new SVGPathItem(path, this);
            m_pathItem->setMoved(false);
            m_scene->addItem(m_pathItem);
            return false;
        }
        CSVGElementPath *path = m_pathItem->element();
        CSVGPathDrawing::snapToStart(&m_document, m_session, path, p);
        CSVGPathDrawing::pathToolPress(&m_document, m_session, path, p);
        m_pathItem->update();
        m_pathItem->setMoved(false);
        if (CSVGHandleDrag::pathEndsMeet(&m_document, m_session, path))
            finishPath(false);
        return false;
    }
    case CSVGTools::Arrow:
        CSVGNodeEditing::insertVertexAtPoint(&m_document, m_session, p);
        repaint();
        return false;
    default:
        return false;
    }
}

// Returns true when the tool has used the right press. MirrorRight has no case here, so its open
// cut line stays and the caller gets false; Split returns true even with no line begun.
bool CSVGView::nodeToolRightPress(int tool, const QPointF &p)
{
    switch (tool) {
    case CSVGTools::PartialExpand:
        // An expansion by nothing leaves the piece as it is.
        if (m_expandDistance != 0)
            CSVGPartialExpand::partialExpand(&m_document, m_markedPath, m_expandDistance);
        // The marking is used up even when the distance is zero, so the next one starts empty.
        m_markedPath = QPainterPath();
        repaint();
        return true;
    case CSVGTools::CutCurve:
        CSVGOutlineCutting::cutCurves(&m_document, m_session);
        repaint();
        return true;
    case CSVGTools::DeletePoint:
        CSVGPointDeletion::deletePoints(&m_document, m_session);
        repaint();
        return true;
    case CSVGTools::DeleteFeature:
        CSVGPointDeletion::deleteFeatures(&m_document, m_session);
        repaint();
        return true;
    case CSVGTools::Split:
        if (m_cutLine) {
            QGraphicsLineItem *line = m_cutLine;
            m_cutLine = nullptr;
            const QLineF cut(line->line().p1(), p);
            delete line;
            CSVGOutlineCutting::splitShapesByLine(&m_document, m_session, cut);
            repaint();
        }
        return true;
    default:
        return false;
    }
}

bool CSVGView::nodeToolMove(int tool, const QPointF &p)
{
    // Only the middle point follows the mouse; the ends are read back from the old marker, and the
    // edge itself is not changed until release.
    if (tool == CSVGTools::MovePoint && m_bendPreview && m_bendPreview->path().elementCount() == 3) {
        const QPainterPath old = m_bendPreview->path();
        QPainterPath marker(old.elementAt(0));
        marker.lineTo(p);
        marker.lineTo(old.elementAt(2));
        m_bendPreview->setPath(marker);
        return true;
    }
    if ((tool == CSVGTools::MirrorRight || tool == CSVGTools::Split) && m_cutLine) {
        m_cutLine->setLine(QLineF(m_cutLine->line().p1(), p));
        return true;
    }
    return false;
}

bool CSVGView::nodeToolRelease(int tool, QMouseEvent *event)
{
    if (tool == CSVGTools::MovePoint && m_bendPreview) {
        const QPainterPath marker = m_bendPreview->path();
        delete m_bendPreview;
        m_bendPreview = nullptr;
        CSVGNodeEditing::bendEdge(&m_document, marker);
        return true;
    }
    if (m_document.isDrawingTool() && m_rubberBand) {
        // The band's geometry must be read before endBand ends the band.
        const QPolygonF band = mapToScene(m_rubberBand->geometry());
        endBand();
        if (!band.isEmpty()) {
            const bool shift = (event->modifiers() | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier;
            // Each band adds to the area already marked, which a right press with PartialExpand
            // later uses and clears.
            m_markedPath = m_markedPath.united(
                CSVGNodeEditing::hoverPath(&m_document, band.boundingRect(), shift));
        }
        return true;
    }
    return false;
}

void CSVGView::rotateByDrag(const QPoint &to)
{
    const QPointF a = mapToScene(m_lastMousePoint);
    const QPointF b = mapToScene(to);
    // The turn runs from the new direction to the old one, which makes a clockwise drag positive:
    // round a centre at (0, 0), with y pointing down, going from (10, 0) to (0, 10) gives 90
    // degrees. One degree the other way gives 359, as angleTo returns no negative angles.
    const double angle = QLineF(b, m_rotationCentre).angleTo(QLineF(a, m_rotationCentre));
    CSVGRotation::rotateSelection(&m_document, m_session, angle, m_rotationCentre, false);
    // The next call turns from here, so each one passes only the step since the last.
    m_lastMousePoint = to;
    repaint();
}

// Ends the drawing of the current path and commits it; does nothing when no path is being drawn.
// The last segment is dropped only if the caller asks, the item counts as moved (a press clears
// that flag) and a segment exists.
void CSVGView::finishPath(bool dropRubberBand)
{
    SVGPathItem *item = m_pathItem;
    if (!item)
        return;
    // Taken first: the commit switches tools, which ends gestures again.
    m_pathItem = nullptr;
    CSVGElementPath *path = item->element();
    if (dropRubberBand && item->moved() && path->segmentCount() > 0)
        CSVGPathDrawing::dropLastSegment(path);
    // removeItem hands ownership of the item back, so it must be deleted here; the path element is
    // still needed for the commit.
    m_scene->removeItem(item);
    delete item;
    CSVGPathDrawing::commitDrawnPath(&m_document, m_session, path);
}

// Closes whatever input is half done: a path is committed rather than thrown away, while the cut
// line, bend preview and unfinished ruler are dropped without effect.
void CSVGView::endGestures()
{
    if (m_pathItem) {
        CSVGPathDrawing::pathToolMove(&m_document, m_session, m_pathItem->element(), CSVGPathDrawing::noPoint());
        finishPath(false);
    }
    delete m_cutLine;
    m_cutLine = nullptr;
    delete m_bendPreview;
    m_bendPreview = nullptr;
    delete m_rulerInProgress;
    m_rulerInProgress = nullptr;
    endBand();
    // The angle of 0 adds no turn; the last argument, false during the drag, is true here because
    // the drag is over.
    if (CSVGRotation::isRotating(&m_document, m_session))
        CSVGRotation::rotateSelection(&m_document, m_session, 0, m_rotationCentre, true);
    m_leftDown = m_rightDown = m_middleDown = false;
}

void CSVGView::hideEvent(QHideEvent *event)
{
    // Another tab came to the front (a minimised window hides spontaneously and keeps
    // its gesture).
    if (!event->spontaneous())
        endGestures();
    QGraphicsView::hideEvent(event);
}

void CSVGView::OnDrawContinue()
{
    CSVGElement *selected = CSVGSelectionQueries::singleSelection(&m_document, false);
    if (!selected || selected->tagName() != QLatin1String("path"))
        return;
    // The tool is set before m_pathItem is tested, because a tool change ends gestures and so
    // commits a path still being drawn.
    CSVGTools::setTool(&m_document, m_session, CSVGTools::Path);
    if (m_pathItem || !CSVGPathDrawing::continuePath(&m_document, selected))
        return;
    m_pathItem = new SVGPathItem(static_cast<CSVGElementPath *>(selected), this);
    m_pathItem->setMoved(false);
    m_scene->addItem(m_pathItem);
}
