/*
 * Switches the document's tool and cleans up after the one being left. noteStartedShape stores the
 * new shape and its undo action in the session's tool state; setTool later trims that shape, or
 * removes it together with its action if it came out too small to keep. Panning, press and hover
 * state live in the same tool state, whereas the nudge offset is one static value shared by all
 * documents.
 */
#include "CSVGTools.h"

#include "CSVGSelectionQueries.h"
#include "CSVGSelectionTool.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementPath.h"
#include "svg/EditSession.h"

#include <cmath>

QPointF &CSVGTools::nudgeOffset()
{
    static QPointF offset;
    return offset;
}

int CSVGTools::toolCursor(int tool)
{
    if (tool >= Line && tool <= Path)
        return DrawCursor;
    if (tool == ZoomIn)
        return ZoomInCursor;
    if (tool == ZoomOut)
        return ZoomOutCursor;
    return ArrowCursor;
}

int CSVGTools::startHandler(CSVGDocument *document, EditSession &session, QPointF &point)
{
    const int tool = document->currentTool();
    int code = toolCursor(tool);
    if (tool == Line || tool == PolylineFirst || tool == PolylineNext || tool == Path || tool == MovePoint ||
        tool == Arrow) {
        const ElementMark mark = CSVGSelectionQueries::handleAt(document, session, point);
        // Stored even when no handle was hit, so a handle left behind by an earlier mouse position
        // does not linger.
        session.toolState().hoverHandle = mark;
        if (mark.element) {
            code = HandleCursor;
            point = QPointF(mark.position.x, mark.position.y);
        }
    }
    return code;
}

int CSVGTools::beginPan(CSVGDocument *, EditSession &session, const QPointF &point)
{
    session.toolState().panning = true;
    session.toolState().panAnchor = point;
    return ArrowCursor;
}

int CSVGTools::endPan(CSVGDocument *, EditSession &session, const QPointF &)
{
    session.toolState().panning = false;
    nudgeOffset() = QPointF();
    return ArrowCursor;
}

int CSVGTools::cancelPress(CSVGDocument *document, EditSession &session, const QPointF &)
{
    nudgeOffset() = QPointF();
    // The drag ends where the mouse was, as if each of its steps had been written.
    CSVGSelectionTool::writeHeldDrag(document, session);
    session.toolState().buttonDown = false;
    return ArrowCursor;
}

void CSVGTools::noteStartedShape(CSVGDocument *document, EditSession &session, CSVGElement *element)
{
    DocumentToolState &state = session.toolState();
    CActionHistory &history = document->history();
    state.startedElement = element;
    state.startedIndex = history.index();
    // The index counts applied actions, so the newest sits one below it. With nothing applied the
    // action stays null, and startedShapeIsNewest then answers false.
    state.startedAction = history.index() > 0 ? history.at(history.index() - 1) : nullptr;
}

// Say the addition was the third action, so the index is 3. An undo lowers the index to 2, and a
// further action raises the size to 4; either fails the test. Undoing it and recording something
// else restores both numbers, which is why the action pointer is compared as well.
bool CSVGTools::startedShapeIsNewest(CSVGDocument *document, EditSession &session, CSVGElement *element)
{
    const DocumentToolState &state = session.toolState();
    const CActionHistory &history = document->history();
    return element && element == state.startedElement && element->parent() && state.startedAction &&
           history.index() == state.startedIndex && history.size() == state.startedIndex &&
           history.at(history.index() - 1) == state.startedAction;
}

// The caller must have checked the tag, as the cast is unchecked. Points ending in (50, 50), (51,
// 49) differ by 1 in x and y, so the last one is dropped.
void CSVGTools::trimRubberBandVertex(CSVGElement *element)
{
    auto *poly = static_cast<CSVGElementPolyline *>(element);
    CSVGElementPolyline::PointList points = poly->pointList();
    const int n = points.size();
    if (n >= 2 && std::fabs(points[n - 1].x - points[n - 2].x) <= 2.0 &&
        std::fabs(points[n - 1].y - points[n - 2].y) <= 2.0)
        points.removeLast();
    element->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
}

// A line or rect must be small in both directions, so a 1 by 40 rect is kept, but one tiny radius
// is enough to condemn an ellipse. The casts rely on the tag compared just before them.
bool CSVGTools::isDegenerate(CSVGElement *e)
{
    const QString tag = e->tagName();
    auto num = [e](const char *name) { return e->getAttributeNumber(QString::fromLatin1(name)); };
    if (tag == QLatin1String("line"))
        return std::fabs(num("x1") - num("x2")) <= 2.0 && std::fabs(num("y1") - num("y2")) <= 2.0;
    if (tag == QLatin1String("rect"))
        return std::fabs(num("width")) <= 1.0 && std::fabs(num("height")) <= 1.0;
    if (tag == QLatin1String("circle"))
        return std::fabs(num("r")) <= 1.0;
    if (tag == QLatin1String("ellipse"))
        return std::fabs(num("rx")) <= 1.0 || std::fabs(num("ry")) <= 1.0;
    if (tag == QLatin1String("polyline"))
        return static_cast<CSVGElementPolyline *>(e)->pointList().size() < 2;
    if (tag == QLatin1String("polygon"))
        return static_cast<CSVGElementPolyline *>(e)->pointList().size() < 3;
    if (tag == QLatin1String("path"))
        return static_cast<CSVGElementPath *>(e)->segmentCount() == 1;
    if (tag == QLatin1String("text"))
        return e->text().isEmpty();
    return false;
}

void CSVGTools::endEditing(CSVGDocument *document, EditSession &session)
{
    document->setSceneDirty(true, true);
    setTool(document, session, Select);
    document->clearSelection();
}

void CSVGTools::setTool(CSVGDocument *document, EditSession &session, int tool)
{
    const int current = document->currentTool();
    if (tool == current)
        return;
    DocumentToolState &state = session.toolState();
    // Only the shape this tool started is finished or removed, never whatever else
    // happens to be selected.
    CSVGElement *started = state.startedElement.data();
    // A shape without a parent has already left the drawing, so there is nothing to trim or
    // delete.
    if (started && !started->parent())
        started = nullptr;
    // Trimming has to precede the size test: a polyline of (10, 10), (11, 10) shrinks to one point
    // here and only then counts as degenerate.
    if ((current == PolylineNext || current == PolygonNext) && started &&
        (started->tagName() == QLatin1String("polyline") || started->tagName() == QLatin1String("polygon")))
        trimRubberBandVertex(started);
    const bool drawing = current == Line || current == Rect || current == Circle || current == Ellipse ||
                         current == PolylineNext || current == PolygonNext || current == Path;
    if (drawing && started && isDegenerate(started) && startedShapeIsNewest(document, session, started)) {
        document->clearSelection();
        // startedShapeIsNewest has confirmed that the last action is this shape's addition, so no
        // other step is lost. It goes before the shape is deleted, so that the history does not
        // keep an action for a deleted element.
        document->history().dropLast();
        started->parent()->deleteChild(started);
    }
    // A shape noted before a switch is forgotten by it, so a shape must be noted after the switch
    // to the tool that goes on drawing it.
    state.startedElement = nullptr;
    state.startedAction = nullptr;
    document->setTool(tool);
}
