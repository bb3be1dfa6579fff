/*
 * Moves edit handles by rewriting the geometry attributes of their elements, and tells whether the
 * ends of a path meet. beginNodeEdit must run before the first move of a drag; it opens the
 * composite that collects the undo actions. moveHandle then maps the target into the element's
 * coordinates and chooses the edit by tag name: lines, polylines and paths change a point, while
 * box-like shapes pass through a Frame of four edges. Images and plain groups have no such
 * attributes here and get a new transform instead. The active handle in the session and the open
 * composite in the document carry the drag from call to call.
 */
#include "CSVGHandleDrag.h"

#include "CSVGPointQueries.h"
#include "PathSegments.h"
#include "CSVGSelectionQueries.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementShape.h"
#include "svg/CSVGPathSegCurvetoCubic.h"
#include "svg/CSVGPathSegLineto.h"
#include "svg/CSVGPathSegMoveto.h"
#include "svg/EditSession.h"

#include <algorithm>
#include <cmath>

namespace {

using PathSegments::asCubic;
using PathSegments::segmentEnd;

// Names what an undo has to restore for each tag. The lists must cover all that moveHandle writes
// for that tag, since an attribute missing here gets no action in the composite. Unknown tags give
// an empty list and are not recorded.
QStringList recordedAttributes(CSVGElement *e)
{
    const QString tag = e->tagName();
    if (tag == QLatin1String("line"))
        return {"x1", "y1", "x2", "y2"};
    if (tag == QLatin1String("rect"))
        return {"x", "y", "width", "height"};
    if (tag == QLatin1String("circle"))
        return {"cx", "cy", "r"};
    if (tag == QLatin1String("ellipse"))
        return {"cx", "cy", "rx", "ry"};
    if (tag == QLatin1String("polyline") || tag == QLatin1String("polygon"))
        return {"points"};
    if (tag == QLatin1String("path"))
        return {"d"};
    if (tag == QLatin1String("image") || tag == QLatin1String("text"))
        return {"transform"};
    if (tag == QLatin1String("g"))
        return e->getAttribute(QStringLiteral("vxwidgettype")).isEmpty()
                   ? QStringList{"transform"}
                   : QStringList{"vxx", "vxy", "vxwidth", "vxheight"};
    return {};
}

} // namespace

// Can be called on every move of a drag: once the document has an open composite, no second one is
// made. Without marked nodes and without an active handle it does nothing.
void CSVGHandleDrag::beginNodeEdit(CSVGDocument *document, EditSession &session)
{
    DocumentToolState &state = session.toolState();
    QVector<ElementMark> marks = document->selection().highlights().pickedNodes();
    if (marks.isEmpty()) {
        if (!state.activeHandle.element)
            return;
        marks.append(state.activeHandle);
    }
    // Marked nodes can be dragged without pressing on a handle; the first of them then stands in
    // as the active one.
    if (!state.activeHandle.element)
        state.activeHandle = marks.first();
    if (document->openComposite() || !state.activeHandle.element)
        return;
    // The composite enters the history while still empty and is filled through the same pointer
    // below.
    auto *composite = new CActionComposite(document);
    document->history().push(composite);
    document->setOpenComposite(composite);
    // Several marked nodes may belong to one element. Listing each element once keeps the
    // composite to one action per attribute, for example a single one for points when three
    // vertices of a polyline are marked.
    QVector<CSVGElement *> elements;
    for (const ElementMark &m : marks) {
        if (m.element && !elements.contains(m.element))
            elements.append(m.element);
    }
    for (CSVGElement *e : elements) {
        for (const QString &name : recordedAttributes(e))
            composite->add(new CActionAttr(document, e, name));
    }
}

// A corner handle sets two edges and a side handle one; the others stay put. Moving TopLeft of the
// frame 0, 0, 10, 10 to (2, 3) leaves right and bottom at 10, so the size becomes 8 by 7. Other
// indices change nothing.
void CSVGHandleDrag::applyFrameHandle(Frame &f, int i, const QPointF &q)
{
    switch (i) {
    case TopLeft: f.left = q.x(); f.top = q.y(); break;
    case Top: f.top = q.y(); break;
    case TopRight: f.top = q.y(); f.right = q.x(); break;
    case Right: f.right = q.x(); break;
    case BottomRight: f.right = q.x(); f.bottom = q.y(); break;
    case Bottom: f.bottom = q.y(); break;
    case BottomLeft: f.bottom = q.y(); f.left = q.x(); break;
    case Left: f.left = q.x(); break;
    default: break;
    }
}

// Keeps the frame square so that it still describes a circle. Each case works out a new side
// length d from the edges opposite the handle, which stay fixed. cx and cy are the centre before
// the move.
void CSVGHandleDrag::applyCircleHandle(Frame &f, int i, const QPointF &q, double cx, double cy)
{
    double d = 0;
    switch (i) {
    case TopLeft:
        // The larger distance wins at a corner: for the frame 0, 0, 10, 10 and a target of (-4,
        // -2), d is max(14, 12) = 14, so left and top both become -4.
        d = std::max(f.right - q.x(), f.bottom - q.y());
        f.left = f.right - d; f.top = f.bottom - d;
        break;
    case Top:
        // A side handle grows the circle evenly across the other axis. Top moved from 0 to -4 on a
        // frame of side 10 gives d = 14, with left at -2 and right at 12 around cx 5.
        d = f.bottom - q.y();
        f.left = cx - d / 2; f.right = cx + d / 2; f.top = f.bottom - d;
        break;
    case TopRight:
        d = std::max(q.x() - f.left, f.bottom - q.y());
        f.top = f.bottom - d; f.right = f.left + d;
        break;
    case Right:
        d = q.x() - f.left;
        f.right = f.left + d; f.top = cy - d / 2; f.bottom = cy + d / 2;
        break;
    case BottomRight:
        d = std::max(q.x() - f.left, q.y() - f.top);
        f.right = f.left + d; f.bottom = f.top + d;
        break;
    case Bottom:
        d = q.y() - f.top;
        f.left = cx - d / 2; f.right = cx + d / 2; f.bottom = f.top + d;
        break;
    case BottomLeft:
        d = std::max(f.right - q.x(), q.y() - f.top);
        f.left = f.right - d; f.bottom = f.top + d;
        break;
    case Left:
        d = f.right - q.x();
        f.left = f.right - d; f.top = cy - d / 2; f.bottom = cy + d / 2;
        break;
    default:
        break;
    }
}

// Resizes elements that have no size attributes of their own by scaling their transform. The
// target comes in unmapped, because the frame is built from bounds() and not from local
// coordinates.
void CSVGHandleDrag::moveFrameOfTransform(CSVGDocument *document, CSVGElement *e, int i, const QPointF &target)
{
    if (!e->isShape())
        return;
    const CSVGRect b = e->toShape()->bounds();
    // The lower limit of 5 keeps the divisions by w and h below from dividing by zero for a flat
    // or empty element.
    const double w = std::max(5.0, b.width);
    const double h = std::max(5.0, b.height);
    Frame f{b.x, b.y, b.x + w, b.y + h};
    applyFrameHandle(f, i, target);
    const double nw = f.right - f.left;
    const double nh = f.bottom - f.top;
    // A step that would leave either side at 5 or less is dropped, and the element keeps its last
    // valid transform. Written as a negated test, it also rejects NaN.
    if (!(nw > 5.0 && nh > 5.0))
        return;
    // Moves the old corner to the origin, scales there and moves on to the new corner. For bounds
    // 10, 10, 20, 20 with BottomRight dragged to (50, 30) the scale is 2 by 1, and the old corner
    // (30, 30) lands on (50, 30).
    CSVGMatrix m;
    m.translate(-b.x, -b.y);
    m.scale(nw / w, nh / h);
    m.translate(f.left, f.top);
    e->setAttribute(QStringLiteral("transform"), e->composeTransform(m).toString(), true);
    e->updateMatrix(nullptr, true);
    // The scaling shifts all handles of the element, so they are rebuilt after the matrix is up to
    // date.
    document->selection().highlights().rebuildAll();
}

// Puts one handle at target, given in the same coordinates as the mouse. What mark.index means
// depends on the tag: an end of a line, a vertex, a path segment or one of the FrameHandle values.
// An index that fits none of these leaves the geometry as it is.
void CSVGHandleDrag::moveHandle(CSVGDocument *document, EditSession &session,
                                const QPointF &target, const ElementMark &mark, bool constrain)
{
    CSVGElement *e = mark.element;
    if (!e)
        return;
    const int i = mark.index;
    const int j = mark.control;
    CSVGMatrix inverse = e->matrix();
    inverse.invert();
    const CSVGPoint local = inverse.map(CSVGPoint(target.x(), target.y()));
    QPointF q(local.x, local.y);
    const bool orthogonal = constrain || session.toolState().orthogonal;
    const QString tag = e->tagName();
    auto num = [e](const char *n) { return e->getAttributeNumber(QString::fromLatin1(n)); };
    auto set = [e](const char *n, double v) { e->setAttributeNumber(QString::fromLatin1(n), v, true); };

    if (tag == QLatin1String("line")) {
        if (i == 0) {
            // The axis lock is measured from the opposite end, which does not move.
            if (orthogonal)
                q = CSVGSelectionQueries::constrainToAxis(QPointF(num("x2"), num("y2")), q);
            set("x1", q.x()); set("y1", q.y());
        } else if (i == 1) {
            if (orthogonal)
                q = CSVGSelectionQueries::constrainToAxis(QPointF(num("x1"), num("y1")), q);
            set("x2", q.x()); set("y2", q.y());
        }
    } else if (tag == QLatin1String("rect")) {
        Frame f{num("x"), num("y"), num("x") + num("width"), num("y") + num("height")};
        applyFrameHandle(f, i, q);
        set("x", f.left); set("y", f.top); set("width", f.right - f.left); set("height", f.bottom - f.top);
    } else if (tag == QLatin1String("circle")) {
        const double cx = num("cx"), cy = num("cy"), r = num("r");
        Frame f{cx - r, cy - r, cx + r, cy + r};
        applyCircleHandle(f, i, q, cx, cy);
        set("cx", (f.left + f.right) / 2); set("cy", (f.top + f.bottom) / 2); set("r", (f.right - f.left) / 2);
    } else if (tag == QLatin1String("ellipse")) {
        const double cx = num("cx"), cy = num("cy"), rx = num("rx"), ry = num("ry");
        Frame f{cx - rx, cy - ry, cx + rx, cy + ry};
        applyFrameHandle(f, i, q);
        set("cx", (f.left + f.right) / 2); set("cy", (f.top + f.bottom) / 2);
        set("rx", (f.right - f.left) / 2); set("ry", (f.bottom - f.top) / 2);
    } else if (tag == QLatin1String("polyline") || tag == QLatin1String("polygon")) {
        CSVGElementPolyline::PointList points = static_cast<CSVGElementPolyline *>(e)->pointList();
        if (i >= 0 && i < points.size()) {
            // The previous vertex is the origin of the axis lock; vertex 0 has none and moves
            // freely.
            if (orthogonal && i >= 1)
                q = CSVGSelectionQueries::constrainToAxis(QPointF(points[i - 1].x, points[i - 1].y), q);
            points[i] = CSVGPoint(q.x(), q.y());
            e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
        }
    } else if (tag == QLatin1String("path")) {
        auto *path = static_cast<CSVGElementPath *>(e);
        CSVGPathSeg *s = (i >= 0 && i < path->segmentCount()) ? path->segmentAt(i) : nullptr;
        CSVGPathSegCurvetoCubic *next = asCubic(i + 1 < path->segmentCount() ? path->segmentAt(i + 1) : nullptr);
        double *sx = nullptr, *sy = nullptr;
        if (s && segmentEnd(s, sx, sy)) {
            CSVGPathSegCurvetoCubic *cubic = asCubic(s);
            // sx and sy point at the segment's own end coordinates, so this copy keeps the node's
            // old position for the mirroring and the offset below.
            const QPointF end(*sx, *sy);
            // Control 0 is the handle before the node. The first control point of the next cubic
            // is mirrored through the node to keep the curve smooth: with the node at (10, 0) and
            // the handle at (7, 4), it goes to (13, -4).
            if (j == 0 && cubic) {
                cubic->x2 = q.x(); cubic->y2 = q.y();
                if (next) {
                    next->x1 = 2 * end.x() - q.x(); next->y1 = 2 * end.y() - q.y();
                }
            } else if (j == 1 && cubic) {
                // Control 1 is the handle after the node and is stored in the next segment; the
                // mirroring runs the other way here.
                if (next) {
                    next->x1 = q.x(); next->y1 = q.y();
                }
                cubic->x2 = 2 * end.x() - q.x(); cubic->y2 = 2 * end.y() - q.y();
            } else if (j != 0 && j != 1) {
                // Any other control value means the node itself. The control points of its own
                // cubic shift by the same offset.
                const QPointF d = q - end;
                *sx = q.x(); *sy = q.y();
                if (cubic) {
                    cubic->x1 += d.x(); cubic->y1 += d.y();
                    cubic->x2 += d.x(); cubic->y2 += d.y();
                }
            }
            // The segments were changed in place, so the d text is written again from them.
            e->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
        }
    } else if (tag == QLatin1String("g") && !e->getAttribute(QStringLiteral("vxwidgettype")).isEmpty()) {
        Frame f{num("vxx"), num("vxy"), num("vxx") + num("vxwidth"), num("vxy") + num("vxheight")};
        applyFrameHandle(f, i, q);
        set("vxx", f.left); set("vxy", f.top); set("vxwidth", f.right - f.left); set("vxheight", f.bottom - f.top);
        document->selection().highlights().rebuildAll();
    } else if (tag == QLatin1String("image") || tag == QLatin1String("g")) {
        moveFrameOfTransform(document, e, i, target);
    }
    document->selection().highlights().updateHighlight(e, i);
    // A direct child of a group reports the change through the group, not by itself.
    CSVGElement *parent = e->parent();
    if (parent && parent->tagName() == QLatin1String("g"))
        parent->emitChanged();
    else
        e->emitChanged();
}

// Tries three tests in turn: the ends lie close together, both lie on an edit handle, or both snap
// to the end of an open path. Anything but a path with segments gives false.
bool CSVGHandleDrag::pathEndsMeet(CSVGDocument *document, EditSession &session, CSVGElement *element)
{
    if (!element || element->tagName() != QLatin1String("path"))
        return false;
    auto *path = static_cast<CSVGElementPath *>(element);
    if (path->segmentCount() == 0)
        return false;
    double *fx = nullptr, *fy = nullptr, *lx = nullptr, *ly = nullptr;
    if (!segmentEnd(path->segmentAt(0), fx, fy) || !segmentEnd(path->segmentFromEnd(0), lx, ly))
        return false;
    const QPointF first(*fx, *fy), last(*lx, *ly);
    const double t = session.snapTolerance();
    // Compared per axis, so the limit is a square: with t = 5, gaps of 4 in x and 4 in y pass
    // although the distance is about 5.7.
    if (std::fabs(first.x() - last.x()) < t && std::fabs(first.y() - last.y()) < t)
        return true;
    if (CSVGSelectionQueries::handleAt(document, session, first).index >= 0 &&
        CSVGSelectionQueries::handleAt(document, session, last).index >= 0)
        return true;
    // The snapping gets copies, so first and last still hold the real ends for the distance test
    // below.
    QPointF f = first, l = last;
    CSVGElement *atFirst = CSVGPointQueries::snapToOpenPathEnd(document, f, t);
    CSVGElement *atLast = CSVGPointQueries::snapToOpenPathEnd(document, l, t);
    if (!atFirst || !atLast)
        return false;
    // Finding this same path at both ends is no join to another one, so its own gap decides.
    if (atFirst == element && atLast == element)
        return std::hypot(first.x() - last.x(), first.y() - last.y()) < t;
    return true;
}
