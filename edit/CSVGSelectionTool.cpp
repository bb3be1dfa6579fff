/*
 * Turns mouse presses, moves and releases into selecting shapes, dragging them or stretching a
 * selection band. The three steps share the session's DocumentToolState, where press leaves what
 * move and release read. When holdDragMoves is set, moves only add up the distance and
 * writeHeldDrag applies the sum at release; otherwise each move rewrites the transforms.
 * releaseCommon ends the transaction that the drag steps opened.
 */
#include "CSVGSelectionTool.h"

#include "CSVGPointQueries.h"
#include "CSVGSelectionQueries.h"
#include "CSVGTools.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kGreen(0, 255, 0);

double boundsArea(CSVGElement *e)
{
    const CSVGRect b = e->toShape()->bounds();
    return b.width * b.height;
}

CSVGElement *outermostShape(CSVGElement *e, CSVGElement *root)
{
    // Stops below the root: a shape in a group under the root gives the group, and a child of the
    // root is returned as it is.
    while (e->parent() && e->parent() != root && e->parent()->isShape())
        e = e->parent();
    return e;
}

bool containsWithEdges(const QRectF &r, const QPointF &p)
{
    // Also accepts points on a selection without height, such as a horizontal line, for which
    // QRectF::contains is always false.
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// One step of a drag, in the open transaction; the canvas hears of it once.
void translateSelection(CSVGDocument *document, const QList<CSVGElement *> &selected, const QPointF &d)
{
    // Not ended here: releaseCommon does that when the button goes up.
    document->beginTransaction();
    CSVGMatrix step;
    step.translate(d.x(), d.y());
    for (CSVGElement *e : selected) {
        e->setAttribute(QStringLiteral("transform"), e->composeTransform(step).toString(), true);
        e->updateMatrix(nullptr, false);
        document->selectElement(e, kGreen);
    }
    document->emitChanged();
}

} // namespace

void CSVGSelectionTool::writeHeldDrag(CSVGDocument *document, EditSession &session)
{
    DocumentToolState &state = session.toolState();
    if (!state.dragHeld)
        return;
    const QPointF d = state.heldDrag;
    // Cleared before writing, because release and releaseCommon both call this and the second call
    // must find nothing left to apply.
    state.dragHeld = false;
    state.heldDrag = QPointF();
    const QList<CSVGElement *> selected = document->selectedElements();
    // The whole drag in one step: the shapes' transforms set in one pass, one undo step.
    if (document->translateShapes(selected, d)) {
        for (CSVGElement *e : selected)
            document->selectElement(e, kGreen);
        document->emitChanged();
        return;
    }
    translateSelection(document, selected, d);
}

namespace {
// A held drag of the selection is about to start: its first step's look for a tear
// line over the whole drawing is taken while the mouse rests.
void noteTearLineAtPress(CSVGDocument *document, DocumentToolState &state)
{
    // 1 means a tear line was found and 0 that there was none. Press resets the value to -1, and
    // while it stays there move asks the document itself.
    if (state.holdDragMoves)
        state.tearLineAtPress = document->hasTearLine() ? 1 : 0;
}
} // namespace

int CSVGSelectionTool::press(CSVGDocument *document, EditSession &session, const QPointF &p, bool additive)
{
    DocumentToolState &state = session.toolState();
    state.clickedSelected = false;
    state.tearLineAtPress = -1;
    int code = CSVGTools::ArrowCursor;
    QList<CSVGElement *> hits = CSVGPointQueries::shapesAtPoint(document, p);
    // Smallest first, so where a 10 by 10 shape and a 100 by 100 one overlap, the small one is
    // picked; equal areas keep child order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](CSVGElement *a, CSVGElement *b) { return boundsArea(a) < boundsArea(b); });
    CSVGElement *root = document->rootElement();
    if (!hits.isEmpty()) {
        if (additive) {
            for (CSVGElement *hit : hits) {
                CSVGElement *top = outermostShape(hit, root);
                // Notes that the click met a shape already selected, which release needs in order
                // to tell a deselecting click from one that has just selected.
                if (document->selectedElements().contains(top))
                    state.clickedSelected = true;
                else
                    document->selectElement(top, kGreen);
            }
            return CSVGTools::ShapeCursor;
        }
        CSVGElement *top = outermostShape(hits.first(), root);
        // A press on a selected shape keeps the whole selection, so that several shapes can be
        // dragged together.
        if (document->selectedElements().contains(top)) {
            noteTearLineAtPress(document, state);
            return CSVGTools::ShapeCursor;
        }
        document->clearSelection();
        document->selectElement(top, kGreen);
        return code;
    }
    // A press on empty space inside the selection's bounds can still drag the selection; outside
    // them the selection is cleared and a band of zero size starts here.
    if (document->selectedElements().isEmpty() || !containsWithEdges(document->selectionBounds(), p)) {
        document->clearSelection();
        state.band = CSVGRect(p.x(), p.y(), 0, 0);
    } else {
        noteTearLineAtPress(document, state);
    }
    return code;
}

int CSVGSelectionTool::move(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl)
{
    DocumentToolState &state = session.toolState();
    if (!state.buttonDown) {
        CSVGElement *e = CSVGSelectionQueries::elementAt(document, int(p.x()), int(p.y()));
        return (e && e->tagName() != QLatin1String("text")) ? CSVGTools::ShapeCursor : CSVGTools::ArrowCursor;
    }
    document->clearHoverHighlight();
    const QList<CSVGElement *> selected = document->selectedElements();
    // A band that has caught shapes also has a selection, so its width is what tells the two
    // gestures apart.
    if (!selected.isEmpty() && std::fabs(state.band.width) < 1.0) {
        if (!state.dragStarted) {
            if (std::fabs(p.x() - state.pressPoint.x()) <= kDragThreshold &&
                std::fabs(p.y() - state.pressPoint.y()) <= kDragThreshold)
                return CSVGTools::ShapeCursor;
            state.dragStarted = true;
            // The first step runs from the press, so the selection keeps up with the mouse.
            state.lastPoint = state.pressPoint;
        }
        // A held drag's first step looked for a tear line; none comes while the button is down.
        if (!state.dragHeld &&
            (state.tearLineAtPress >= 0 ? state.tearLineAtPress == 1 : document->hasTearLine()))
            return CSVGTools::ShapeCursor;
        const QPointF last = state.lastPoint;
        QPointF d = p - last;
        // The constraint works on this step alone: from (10, 10) to (14, 11) the slope is 0.25, so
        // d becomes (4, 0).
        if (ctrl || state.orthogonal)
            d = CSVGSelectionQueries::constrainToAxis(last, p) - last;
        if (state.holdDragMoves) {
            // Steps of (4, 0) and (3, 1) are held as (7, 1), and the shapes stay where they are
            // until release.
            state.heldDrag += d;
            state.dragHeld = true;
            return CSVGTools::ShapeCursor;
        }
        translateSelection(document, selected, d);
        return CSVGTools::ShapeCursor;
    }
    // The sizes are signed, and shapesCrossingRect normalises them. The selection is made anew at
    // each move, so shapes the band has left drop out.
    state.band.width = p.x() - state.pressPoint.x();
    state.band.height = p.y() - state.pressPoint.y();
    document->clearSelection();
    for (CSVGElement *e : CSVGSelectionQueries::shapesCrossingRect(document, state.band))
        document->selectElement(e, kGreen);
    return CSVGTools::ArrowCursor;
}

void CSVGSelectionTool::releaseCommon(CSVGDocument *document, EditSession &session)
{
    DocumentToolState &state = session.toolState();
    CSVGTools::nudgeOffset() = QPointF();
    // Must come before endTransaction, because writing the drag can open a transaction that has to
    // be closed here.
    writeHeldDrag(document, session);
    document->endTransaction();
    if (std::fabs(state.band.width) >= 1.0 || std::fabs(state.band.height) >= 1.0)
        state.band = CSVGRect(0, 0, 0, 0);
    state.activeHandle = ElementMark();
    state.buttonDown = false;
}

int CSVGSelectionTool::release(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl)
{
    DocumentToolState &state = session.toolState();
    if (p != state.pressPoint) {
        // The drop written first: its change would leave the scene clean and the moved
        // pieces unchecked.
        writeHeldDrag(document, session);
        document->setSceneDirty(true, false);
        return CSVGTools::ArrowCursor;
    }
    CSVGElement *e = CSVGSelectionQueries::elementAt(document, int(p.x()), int(p.y()));
    // A ctrl click deselects only when the press met a shape already selected; without
    // clickedSelected, a shape the press had just added would be removed at once.
    if (e && ctrl && document->selectedElements().contains(e) && state.clickedSelected) {
        document->deselectElement(e);
        document->selection().resetBounds();
    }
    return CSVGTools::ArrowCursor;
}
