/*
 * Edits the segment list of an SVG path while it is being drawn and turns the finished result into
 * undo steps. Between calls the last segment is provisional and ends at the pointer: a press
 * replaces it with a fixed segment plus a new provisional one, a move reshapes it, and the commit
 * drops it if it has no length. Edits go to the segments first, and the "d" text is then
 * regenerated from them. State passes between calls in two properties on the element itself, so
 * startPath or continuePath must run before presses and moves, and commitDrawnPath ends the
 * sequence.
 */
#include "CSVGPathDrawing.h"

#include "CSVGDataRepair.h"
#include "CSVGIntersectionCheck.h"
#include "CSVGPointQueries.h"
#include "CSVGSelectionQueries.h"
#include "CSVGTools.h"
#include "NodeToolSupport.h"
#include "PathSegments.h"
#include "svg/CActionAdd.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/EditSession.h"

#include <QColor>
#include <QPainterPath>
#include <QVariant>

#include <cmath>
#include <limits>

using PathSegments::asCubic;
using PathSegments::endPoint;
using PathSegments::setEndPoint;

namespace {

const char kLastPressData[] = "last_press_data";
// The "d" of a path of the drawing when drawing continued on it.
const char kContinuedFrom[] = "continued_from";

// The tag name alone decides the unchecked cast; null and other elements give null, which callers
// test before touching segments.
CSVGElementPath *asPath(CSVGElement *e)
{
    return e && e->tagName() == QLatin1String("path") ? static_cast<CSVGElementPath *>(e) : nullptr;
}

void writeData(CSVGElementPath *path)
{
    path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
    path->emitChanged();
}

// Appends the segment that continues smoothly from last to p: a cubic after a curved
// cubic, else a lineto.
void appendFrom(CSVGElementPath *path, CSVGPathSeg *last, const QPointF &p)
{
    // The new first control point mirrors the last one about the joint, which keeps the tangent:
    // with the joint at (10, 0) and x2, y2 at (8, 0) it becomes (12, 0). A cubic whose two control
    // points coincide within 0.001 counts as straight and is followed by a lineto.
    CSVGPathSegCurvetoCubic *c = asCubic(last);
    if (c && (std::fabs(c->x1 - c->x2) > 0.001 || std::fabs(c->y1 - c->y2) > 0.001))
        path->appendCurvetoCubic(2 * c->x - c->x2, 2 * c->y - c->y2, p.x(), p.y(), p.x(), p.y());
    else
        path->appendLineto(p.x(), p.y());
}

} // namespace

QPointF CSVGPathDrawing::noPoint()
{
    const double big = std::numeric_limits<double>::max();
    return QPointF(big, big);
}

// The result has no parent; commitDrawnPath later attaches or deletes it. Its two segments are the
// minimum that a press or move accepts.
CSVGElement *CSVGPathDrawing::startPath(CSVGDocument *document, const QPointF &point)
{
    auto *path = static_cast<CSVGElementPath *>(document->createElement(QStringLiteral("path")));
    path->appendMoveto(point.x(), point.y());
    path->appendLineto(point.x(), point.y());
    path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
    rememberPress(path);
    return path;
}

void CSVGPathDrawing::pathToolPress(CSVGDocument *document, EditSession &session,
                                    CSVGElement *element, const QPointF &point)
{
    CSVGElementPath *path = asPath(element);
    document->setSceneDirty(true, false);
    if (!path || path->segmentCount() < 2)
        return;
    QPointF p = NodeTools::toLocal(path, point);
    // The provisional segment goes first, so that last is the fixed segment before it and the axis
    // constraint measures from a settled node.
    path->removeSegment(path->segmentFromEnd(0));
    CSVGPathSeg *last = path->segmentFromEnd(0);
    QPointF lastEnd;
    if (session.toolState().orthogonal && endPoint(last, lastEnd))
        p = CSVGSelectionQueries::constrainToAxis(lastEnd, p);
    appendFrom(path, last, p);
    // Starts the next provisional segment with zero length at p, continuing from the segment just
    // fixed, so it is a cubic or a line to match that one.
    appendFrom(path, path->segmentFromEnd(0), p);
    writeData(path);
    rememberPress(path);
}

void CSVGPathDrawing::pathToolMove(CSVGDocument *document, EditSession &session,
                                   CSVGElement *element, const QPointF &point)
{
    CSVGElementPath *path = asPath(element);
    document->setSceneDirty(true, false);
    if (!path || path->segmentCount() < 2)
        return;
    // The noPoint test keeps a restore request out of the dragging branch even while the button is
    // held.
    if (session.toolState().buttonDown && std::fabs(point.x() - noPoint().x()) > 1e-5) {
        // Dragging needs a node before the pressed one: moveto, pressed segment and provisional
        // segment make three.
        if (path->segmentCount() < 3)
            return;
        const QPointF p = NodeTools::toLocal(path, point);
        CSVGPathSeg *s1 = path->segmentFromEnd(1);
        QPointF node;
        if (!endPoint(s1, node))
            return;
        // A straight pressed segment cannot hold handles, so it and the provisional one are
        // replaced by cubics ending at the node. Their control points are placeholders,
        // overwritten below. s1 must be fetched again because the old segment was removed.
        if (s1->segType() == CSVGPathSeg::Lineto) {
            path->removeSegment(path->segmentFromEnd(0));
            path->removeSegment(path->segmentFromEnd(0));
            path->appendCurvetoCubic(p.x(), p.y(), p.x(), p.y(), node.x(), node.y());
            path->appendCurvetoCubic(p.x(), p.y(), p.x(), p.y(), node.x(), node.y());
            s1 = path->segmentFromEnd(1);
        }
        CSVGPathSegCurvetoCubic *c1 = asCubic(s1);
        if (!c1)
            return;
        CSVGPathSeg *s2 = path->segmentCount() >= 3 ? path->segmentFromEnd(2) : nullptr;
        // The incoming handle starts at the previous node, or at the mirrored handle of a
        // preceding cubic so that the joint there stays smooth.
        QPointF before(0, 0);
        endPoint(s2, before);
        if (CSVGPathSegCurvetoCubic *c2 = asCubic(s2))
            before = QPointF(2 * c2->x - c2->x2, 2 * c2->y - c2->y2);
        c1->x1 = before.x();
        c1->y1 = before.y();
        // The pointer drags the outgoing handle, so the incoming one is its mirror image: node
        // (10, 10) and pointer (14, 12) give (6, 8). When the button is up, mirroring (6, 8) about
        // the node again yields (14, 12) as the start of the next curve.
        c1->x2 = 2 * node.x() - p.x();
        c1->y2 = 2 * node.y() - p.y();
        CSVGPathSeg *s0 = path->segmentFromEnd(0);
        if (CSVGPathSegCurvetoCubic *c0 = asCubic(s0)) {
            // Collapses the provisional curve onto the node while the handle is being dragged.
            c0->x1 = c0->x2 = c0->x = node.x();
            c0->y1 = c0->y2 = c0->y = node.y();
        } else {
            setEndPoint(s0, p);
        }
        writeData(path);
        return;
    }
    // Goes back to the text stored by rememberPress, discarding what moves have changed since
    // then.
    if (std::fabs(point.x() - noPoint().x()) <= 1e-5) {
        path->setAttribute(QStringLiteral("d"), path->property(kLastPressData).toString(), true);
        path->emitChanged();
        return;
    }
    QPointF p = NodeTools::toLocal(path, point);
    CSVGPathSeg *s1 = path->segmentFromEnd(1);
    CSVGPathSeg *s0 = path->segmentFromEnd(0);
    CSVGPathSegCurvetoCubic *c0 = asCubic(s0);
    CSVGPathSegCurvetoCubic *c1 = asCubic(s1);
    // A straight provisional segment just moves its end, held to an axis through the previous node
    // in orthogonal mode. A curved one ignores that mode and takes its first handle from the
    // preceding cubic.
    if (!c0) {
        QPointF from;
        if (session.toolState().orthogonal && endPoint(s1, from))
            p = CSVGSelectionQueries::constrainToAxis(from, p);
        setEndPoint(s0, p);
    } else if (c1) {
        c0->x1 = 2 * c1->x - c1->x2;
        c0->y1 = 2 * c1->y - c1->y2;
        c0->x2 = c0->x = p.x();
        c0->y2 = c0->y = p.y();
    }
    writeData(path);
}

// Reads the attribute, not the segments, so "d" must be up to date before the call.
void CSVGPathDrawing::rememberPress(CSVGElement *path)
{
    if (path)
        path->setProperty(kLastPressData, path->getAttribute(QStringLiteral("d")));
}

bool CSVGPathDrawing::snapToStart(CSVGDocument *, EditSession &session, CSVGElement *element, QPointF &point)
{
    CSVGElementPath *path = asPath(element);
    if (!path)
        return false;
    const QPainterPath outline = path->transformedPath();
    if (outline.elementCount() == 0)
        return false;
    // The comparison is made on the transformed outline, in the same coordinates as point. The
    // window is a square, and a distance equal to the tolerance does not snap.
    const QPointF first = outline.elementAt(0);
    const double t = session.snapTolerance();
    if (std::fabs(point.x() - first.x()) >= t || std::fabs(point.y() - first.y()) >= t)
        return false;
    point = first;
    return true;
}

void CSVGPathDrawing::dropLastSegment(CSVGElement *element)
{
    CSVGElementPath *path = asPath(element);
    if (path && path->segmentCount() > 0) {
        path->removeSegment(path->segmentFromEnd(0));
        path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
    }
}

// Refuses a path that is not in the tree or whose last segment has no end point.
bool CSVGPathDrawing::continuePath(CSVGDocument *document, CSVGElement *element)
{
    CSVGElementPath *path = asPath(element);
    QPointF end;
    if (!path || !path->parent() || path->segmentCount() < 1 || !endPoint(path->segmentFromEnd(0), end))
        return false;
    // Stored before writeData changes "d", so that commitDrawnPath can compare with and go back to
    // the text without the rubber band.
    path->setProperty(kContinuedFrom, path->getAttribute(QStringLiteral("d")));
    path->appendLineto(end.x(), end.y());
    writeData(path);
    rememberPress(path);
    document->setSceneDirty(true, false);
    return true;
}

void CSVGPathDrawing::commitDrawnPath(CSVGDocument *document, EditSession &session, CSVGElement *element)
{
    CSVGElementPath *path = asPath(element);
    if (!path)
        return;
    // A rubber band of (nearly) no length is no segment of the user's.
    if (path->segmentCount() >= 2) {
        QPointF last, before;
        if (endPoint(path->segmentFromEnd(0), last) && endPoint(path->segmentFromEnd(1), before) &&
            std::fabs(last.x() - before.x()) < 0.001 && std::fabs(last.y() - before.y()) < 0.001)
            path->removeSegment(path->segmentFromEnd(0));
    }
    path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
    const QVariant continued = path->property(kContinuedFrom);
    // A valid property marks a continued path. It is cleared at once so that a later commit does
    // not take the path for a continued one again.
    if (continued.isValid()) {
        // Drawing went on at a path of the drawing: it stays where it is, one "d" change.
        path->setProperty(kContinuedFrom, QVariant());
        const QString now = path->getAttribute(QStringLiteral("d"));
        if (now != continued.toString()) {
            // The action is created while the path carries the old text and told to record once
            // the new text is back, so it spans the whole change. Equal texts push nothing.
            path->setAttribute(QStringLiteral("d"), continued.toString(), true);
            auto *change = new CActionAttr(document, path, QStringLiteral("d"));
            path->setAttribute(QStringLiteral("d"), now, true);
            change->recordNewState();
            document->history().push(change);
        }
        path->emitChanged();
        document->clearSelection();
        CSVGTools::setTool(document, session, CSVGTools::Select);
        document->setSceneDirty(true, true);
        return;
    }
    // A path too short to keep is freed if it has no parent; one already in the tree without the
    // continued mark is left in place.
    if (path->segmentCount() < 2 || path->parent()) {
        if (!path->parent())
            delete path;
        document->clearSelection();
        CSVGTools::setTool(document, session, CSVGTools::Select);
        document->setSceneDirty(true, true);
        return;
    }
    CSVGElement *root = document->rootElement();
    // The path joins the tree before its add action is pushed and before the end snapping and
    // repair, which work on the document.
    root->addChild(path, true, true);
    path->updateMatrix(root, false);
    document->history().push(new CActionAdd(document, root, path));
    document->selectElement(path, QColor(Qt::red));

    QList<CSVGElement *> repairList{path};
    bool snapped = false;
    // Tries the first and the last point. A hit moves p onto the open end found, and the shape
    // owning that end joins the repair; both ends may hit the same shape, hence the duplicate
    // check.
    for (CSVGPathSeg *seg : {path->segmentAt(0), path->segmentFromEnd(0)}) {
        QPointF p;
        if (!endPoint(seg, p))
            continue;
        if (CSVGElement *found = CSVGPointQueries::snapToOpenPathEnd(document, p, session.snapTolerance())) {
            setEndPoint(seg, p);
            snapped = true;
            if (!repairList.contains(found))
                repairList.append(found);
        }
    }
    if (snapped) {
        // Moved ends exist only in the segments so far, so the text and geometry must follow
        // before buildPath and the repair.
        path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
        path->markGeometryDirty();
    }
    path->buildPath();
    CSVGDataRepair repair(document, repairList);
    // The repair is pushed separately, after the addition, so undo takes it back first.
    document->history().push(repair.run(1000, true));
    document->clearSelection();
    CSVGTools::setTool(document, session, CSVGTools::Select);
    if (document->rootElement())
        CSVGIntersectionCheck::postIntersectionCheck(document, false);
    document->setSceneDirty(true, true);
}
