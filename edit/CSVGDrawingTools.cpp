/*
 * Turns canvas mouse events into shapes, vertices, handle moves and zoom steps. A press stores its
 * point in the session's tool state and, for a shape tool, adds a zero-size element and selects
 * it. Later moves find that element again as the first selected one and recompute its size from
 * the stored press point, so the selection must stay on it while it is drawn. Polylines and
 * polygons switch to a second tool after the first press; moves with the button up then drag the
 * last vertex, and presses add another. Selection and handle work is passed on to
 * CSVGSelectionTool and CSVGHandleDrag.
 */
#include "CSVGDrawingTools.h"

#include "CSVGHandleDrag.h"
#include "CSVGSelectionQueries.h"
#include "CSVGSelectionTool.h"
#include "CSVGTools.h"
#include "svg/CActionAdd.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/context/CSVGContext.h"
#include "svg/EditSession.h"

#include <QLineF>

namespace {

const QColor kGreen(0, 255, 0);

// Looks only at the first selected element, so a match further down the selection is not found. On
// a null result the callers leave the drawing alone, for example when a different kind of shape is
// selected.
CSVGElement *firstSelectedTagged(CSVGDocument *document, const char *tag, const char *otherTag = nullptr)
{
    CSVGElement *e = CSVGSelectionQueries::firstSelected(document);
    if (!e)
        return nullptr;
    const QString name = e->tagName();
    if (name == QLatin1String(tag) || (otherTag && name == QLatin1String(otherTag)))
        return e;
    return nullptr;
}

// Mouse points have to be brought into the element's own coordinates before they can join its
// points attribute. With a matrix that only shifts by (10, 0), the mouse point (15, 5) becomes (5,
// 5). The inversion works on a copy, so the element keeps its matrix.
CSVGPoint toLocal(CSVGElement *e, const QPointF &p)
{
    CSVGMatrix inverse = e->matrix();
    inverse.invert();
    return inverse.map(CSVGPoint(p.x(), p.y()));
}

// Bridges to the QPointF lists that regularPolygonFromEdge works on; fromQt brings its result
// back.
QList<QPointF> toQt(const CSVGElementPolyline::PointList &points)
{
    QList<QPointF> out;
    for (const CSVGPoint &p : points)
        out.append(QPointF(p.x, p.y));
    return out;
}

CSVGElementPolyline::PointList fromQt(const QList<QPointF> &points)
{
    CSVGElementPolyline::PointList out;
    for (const QPointF &p : points)
        out.append(CSVGPoint(p.x(), p.y()));
    return out;
}

} // namespace

// Adds a degenerate shape at p, styled from the document defaults, and leaves it as the selection
// so that sizeShape or moveRubberVertex can pick it up on the next move.
void CSVGDrawingTools::createShape(CSVGDocument *document, EditSession &session, int tool, const QPointF &p)
{
    // Indexed by tool number, so the order must follow the CSVGTools values. The null in slot 6
    // belongs to the tool that follows the first polyline press, which never creates an element.
    static const char *const tags[] = {nullptr, "line", "rect", "circle", "ellipse", "polyline", nullptr, "polygon"};
    CSVGElement *root = document->rootElement();
    if (!root)
        return;
    CSVGElement *e = document->createElement(QString::fromLatin1(tags[tool]));
    if (!e)
        return;
    e->setAttribute(QStringLiteral("stroke"), document->defaultStroke(), true);
    e->setAttribute(QStringLiteral("stroke-width"), document->defaultStrokeWidth(), true);
    e->setAttribute(QStringLiteral("stroke-dasharray"), document->defaultStrokeDashArray(), true);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), true);
    // A line encloses no area, so it gets no fill attributes.
    if (tool != CSVGTools::Line) {
        e->setAttribute(QStringLiteral("fill"), document->defaultFill(), true);
        e->setAttribute(QStringLiteral("fill-opacity"), document->defaultFillOpacity(), true);
    }
    auto set = [e](const char *name, double v) { e->setAttributeNumber(QString::fromLatin1(name), v, true); };
    switch (tool) {
    // Both ends start at the press point; sizeShape later moves only x2 and y2.
    case CSVGTools::Line:
        set("x1", p.x()); set("y1", p.y()); set("x2", p.x()); set("y2", p.y());
        break;
    case CSVGTools::Rect:
        set("x", p.x()); set("y", p.y()); set("width", 0); set("height", 0);
        break;
    case CSVGTools::Circle:
        set("cx", p.x()); set("cy", p.y()); set("r", 0);
        break;
    case CSVGTools::Ellipse:
        set("cx", p.x()); set("cy", p.y()); set("rx", 0); set("ry", 0);
        break;
    default: {
        // Two equal vertices are stored: the first stays where the press was, the second is the
        // one moveRubberVertex replaces on each move. A press at (3, 4) gives (3, 4) twice.
        const QString x = CSVGContext::numberToText(p.x());
        const QString y = CSVGContext::numberToText(p.y());
        e->setAttribute(QStringLiteral("points"), QStringList{x, y, x, y}.join(QLatin1Char(' ')), true);
        break;
    }
    }
    root->appendChild(e, true);
    e->updateMatrix(nullptr, true);
    if (tool == CSVGTools::PolylineFirst || tool == CSVGTools::PolygonFirst) {
        document->clearSelection();
        document->selectElement(e, kGreen);
        // Relies on each "Next" tool being numbered one above its "First" tool. From here on
        // presses reach addPolyVertex instead of starting another shape.
        session.setToolSilently(tool + 1);
        document->history().push(new CActionAdd(document, root, e));
    } else {
        document->history().push(new CActionAdd(document, root, e));
        document->clearSelection();
        document->selectElement(e, kGreen);
        if (tool != CSVGTools::Line)
            document->emitChanged();
    }
    CSVGTools::noteStartedShape(document, session, e);
}

// Fixes the vertex that has been following the pointer by appending a new one behind it. With
// vertices A and B, where B followed the pointer, a press at C gives A, B, C; the next move
// replaces C and leaves B in place.
void CSVGDrawingTools::addPolyVertex(CSVGDocument *document, const QPointF &p, bool alt)
{
    const bool polygon = document->currentTool() == CSVGTools::PolygonNext;
    CSVGElement *e = firstSelectedTagged(document, polygon ? "polygon" : "polyline");
    if (!e)
        return;
    CSVGElementPolyline::PointList points = static_cast<CSVGElementPolyline *>(e)->pointList();
    points.append(toLocal(e, p));
    // With Alt the whole list is replaced by a regular polygon, but only from three points on,
    // since two points are no more than its first edge.
    if (alt && points.size() >= 3)
        points = fromQt(CSVGSelectionQueries::regularPolygonFromEdge(toQt(points)));
    e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    document->clearSelection();
    document->selectElement(e, kGreen);
    document->setSceneDirty(true, true);
}

int CSVGDrawingTools::drawToolPress(CSVGDocument *document, EditSession &session,
                                    const QPointF &point, bool additive, bool alt)
{
    // The handler works on a copy of the point; that copy, not the raw point, becomes the press
    // point from which shapes are measured.
    QPointF p = point;
    int code = CSVGTools::startHandler(document, session, p);
    DocumentToolState &state = session.toolState();
    state.buttonDown = true;
    state.pressPoint = p;
    state.lastPoint = p;
    state.dragStarted = false;
    state.clickedSelected = false;
    // Cleared on every press, so a handle from an earlier drag cannot be moved by this one; only
    // the MovePoint case below sets it again.
    state.activeHandle = ElementMark();
    const int tool = document->currentTool();
    switch (tool) {
    case CSVGTools::Select:
        return CSVGSelectionTool::press(document, session, p, additive);
    case CSVGTools::Line:
    case CSVGTools::Rect:
    case CSVGTools::Circle:
    case CSVGTools::Ellipse:
    case CSVGTools::PolylineFirst:
    case CSVGTools::PolygonFirst:
        createShape(document, session, tool, p);
        document->setSceneDirty(true, false);
        break;
    case CSVGTools::PolylineNext:
    case CSVGTools::PolygonNext:
        addPolyVertex(document, p, alt);
        break;
    case CSVGTools::MovePoint:
        // The pressed handle is the one a drag without marked nodes moves.
        if (state.hoverHandle.element)
            state.activeHandle = state.hoverHandle;
        break;
    // The zoom tools, among others, do nothing on press and act on release.
    default:
        break;
    }
    return code;
}

// Computes the size from the press point and the current point each time rather than adding up
// steps, so no error builds up over a long drag and moving back restores the earlier size.
void CSVGDrawingTools::sizeShape(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl)
{
    const DocumentToolState &state = session.toolState();
    const QPointF press = state.pressPoint;
    auto set = [](CSVGElement *e, const char *name, double v) {
        e->setAttributeNumber(QString::fromLatin1(name), v, true);
    };
    switch (document->currentTool()) {
    case CSVGTools::Line:
        if (CSVGElement *e = firstSelectedTagged(document, "line")) {
            // The axis lock is measured from the stored start of the line, so the end stays level
            // with it or straight above or below it.
            QPointF end = p;
            if (ctrl || state.orthogonal)
                end = CSVGSelectionQueries::constrainToAxis(
                    QPointF(e->getAttributeNumber(QStringLiteral("x1")), e->getAttributeNumber(QStringLiteral("y1"))), p);
            set(e, "x2", end.x());
            set(e, "y2", end.y());
            e->emitChanged();
            document->selectElement(e, kGreen);
        }
        break;
    case CSVGTools::Rect:
        if (CSVGElement *e = firstSelectedTagged(document, "rect")) {
            // Ctrl copies the width into the height to make a square: from (10, 10) to (30, 25)
            // the result is 20 by 15, or 20 by 20 with Ctrl.
            const double w = p.x() - press.x();
            const double h = ctrl ? w : p.y() - press.y();
            set(e, "width", w);
            set(e, "height", h);
            document->selectElement(e, kGreen);
            document->setSceneDirty(true, true);
        }
        break;
    case CSVGTools::Circle:
        // The press point is the centre and the pointer lies on the circle: a press at (0, 0) with
        // the pointer at (3, 4) gives radius 5.
        if (CSVGElement *e = firstSelectedTagged(document, "circle")) {
            set(e, "cx", press.x());
            set(e, "cy", press.y());
            set(e, "r", QLineF(press, p).length());
            e->emitChanged();
            document->selectElement(e, kGreen);
            document->setSceneDirty(true, true);
        }
        break;
    case CSVGTools::Ellipse:
        if (CSVGElement *e = firstSelectedTagged(document, "ellipse")) {
            // Unlike the circle, the press point is a corner of the bounding box. From (10, 10) to
            // (30, 20) the radii are 10 and 5 and the centre is (20, 15).
            const double rx = (p.x() - press.x()) * 0.5;
            const double ry = (p.y() - press.y()) * 0.5;
            set(e, "cx", press.x() + rx);
            set(e, "cy", press.y() + ry);
            set(e, "rx", rx);
            set(e, "ry", ry);
            e->emitChanged();
            document->selectElement(e, kGreen);
            document->setSceneDirty(true, true);
        }
        break;
    default:
        break;
    }
}

// Replaces the last vertex with the pointer position while the button is up. The number of
// vertices stays the same unless Alt rebuilds the list as a regular polygon.
void CSVGDrawingTools::moveRubberVertex(CSVGDocument *document, EditSession &session,
                                        const QPointF &p, bool ctrl, bool alt)
{
    const bool polygon = document->currentTool() == CSVGTools::PolygonNext;
    CSVGElement *e = firstSelectedTagged(document, polygon ? "polygon" : "polyline");
    if (!e)
        return;
    CSVGElementPolyline::PointList points = static_cast<CSVGElementPolyline *>(e)->pointList();
    // After this the last entry is the vertex fixed before the moving one, which the axis lock
    // below uses as its origin.
    if (!points.isEmpty())
        points.removeLast();
    CSVGPoint q = toLocal(e, p);
    // Alt locks the axis too. With no vertex left there is nothing to measure from, so the point
    // is taken as it is.
    if ((ctrl || session.toolState().orthogonal || alt) && !points.isEmpty()) {
        const QPointF c = CSVGSelectionQueries::constrainToAxis(QPointF(points.last().x, points.last().y),
                                                               QPointF(q.x, q.y));
        q = CSVGPoint(c.x(), c.y());
    }
    points.append(q);
    if (alt && points.size() >= 3)
        points = fromQt(CSVGSelectionQueries::regularPolygonFromEdge(toQt(points)));
    e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    e->emitChanged();
    document->selectElement(e, kGreen);
}

// Moves all marked nodes or, if none is marked, the handle that was pressed. The two cases measure
// the distance differently, see below.
void CSVGDrawingTools::dragHandles(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl)
{
    DocumentToolState &state = session.toolState();
    // Has to come before the first moveHandle, so that the undo actions are created while the
    // elements still hold their old geometry.
    CSVGHandleDrag::beginNodeEdit(document, session);
    QPointF d = p - state.lastPoint;
    // The marks are read afresh on each move, so each node advances only by the step since the
    // last point.
    QVector<ElementMark> marks = document->selection().highlights().pickedNodes();
    if (marks.isEmpty()) {
        if (!state.activeHandle.element)
            return;
        marks.append(state.activeHandle);
        // The active handle keeps the position it had at the press, so it needs the whole distance
        // from there. Pressed at x 10 and moved to 14 and then 17, it gets offsets 4 and 7, not 4
        // and 3.
        d = p - state.pressPoint;
    }
    for (const ElementMark &mark : marks) {
        if (mark.element)
            CSVGHandleDrag::moveHandle(document, session, QPointF(mark.position.x, mark.position.y) + d, mark, ctrl);
    }
}

int CSVGDrawingTools::drawToolMove(CSVGDocument *document, EditSession &session,
                                   const QPointF &point, bool ctrl, bool alt)
{
    DocumentToolState &state = session.toolState();
    QPointF p = point;
    int code = CSVGTools::startHandler(document, session, p);
    // While panning no tool runs and the selection is not announced, but the last point must still
    // follow the pointer.
    if (state.panning) {
        state.lastPoint = point;
        return code;
    }
    const int tool = document->currentTool();
    if (tool == CSVGTools::Select) {
        code = CSVGSelectionTool::move(document, session, p, ctrl);
    } else if (state.buttonDown) {
        // The range test needs Line, Rect, Circle and Ellipse to have consecutive numbers, as they
        // do in the tag table of createShape.
        if (tool >= CSVGTools::Line && tool <= CSVGTools::Ellipse)
            sizeShape(document, session, p, ctrl);
        else if (tool == CSVGTools::MovePoint)
            dragHandles(document, session, p, ctrl);
    } else if (tool == CSVGTools::PolylineNext || tool == CSVGTools::PolygonNext) {
        moveRubberVertex(document, session, p, ctrl, alt);
    }
    // Updated only after the tools have run, because dragHandles takes its step from the previous
    // value.
    state.lastPoint = point;
    // The bounds are reset before the signal, so that its receivers do not read those from before
    // the move.
    document->selection().resetBounds();
    emit document->selectionChanged();
    return code;
}

// Keeps r in place while everything else moves away from or towards it: with r at (100, 50) and s
// 1.2, a view point at (110, 50) ends up at (112, 50).
void CSVGDrawingTools::zoomAbout(CSVGDocument *, EditSession &session, const QPointF &r, double s)
{
    // The current view matrix applies first, then the scaling about r.
    CSVGMatrix m = session.viewMatrix();
    m.translate(-r.x(), -r.y());
    m.scale(s, s);
    m.translate(r.x(), r.y());
    session.setViewMatrix(m);
}

int CSVGDrawingTools::drawToolRelease(CSVGDocument *document, EditSession &session, const QPointF &point, bool ctrl)
{
    // Read once, so the branches below and the cursor follow the tool that was active when the
    // button came up.
    const int tool = document->currentTool();
    int code = CSVGTools::ArrowCursor;
    if (tool == CSVGTools::Select)
        code = CSVGSelectionTool::release(document, session, point, ctrl);
    CSVGSelectionTool::releaseCommon(document, session);
    if (tool == CSVGTools::MovePoint)
        document->setSceneDirty(true, false);
    else if (tool == CSVGTools::PartialExpand)
        emit document->stateChanged();
    else if (tool == CSVGTools::ZoomIn || tool == CSVGTools::ZoomOut)
        zoomAbout(document, session, point, tool == CSVGTools::ZoomIn ? kZoomInFactor : kZoomOutFactor);
    // Only the selection tool chooses its own cursor code; the others get the fixed one of their
    // tool.
    if (tool != CSVGTools::Select)
        code = CSVGTools::toolCursor(tool);
    return code;
}
