/*
 * Builds the handles and frame lines drawn over selected elements, and finds handles by point or
 * rectangle. The list owns one highlight per element, held both in an ordered list, which decides
 * hit order, and in a hash for lookup; the two must change together. Highlights compute their
 * nodes only in rebuild(), so a changed shape needs another rebuild. Picked nodes are copies,
 * which addHighlight() and updateHighlight() bring up to date for the element they rebuild.
 */
#include "CSVGElement.h"
#include "CSVGElementPath.h"
#include "CSVGElementPolyline.h"
#include "CSVGElementShape.h"
#include "CSVGPathSeg.h"
#include "CSVGPathSegArc.h"
#include "CSVGPathSegClosePath.h"
#include "CSVGPathSegCurvetoCubic.h"
#include "CSVGPathSegCurvetoCubicSmooth.h"
#include "CSVGPathSegCurvetoQuadratic.h"
#include "CSVGPathSegCurvetoQuadraticSmooth.h"
#include "CSVGPathSegLineto.h"
#include "CSVGPathSegMoveto.h"
#include "ElementHighlight.h"
#include "ElementHighlightList.h"

#include <cmath>

namespace {

// The cast is unchecked: Seg has to match segType(), as the cases of segmentEndPoint() ensure.
template <class Seg>
bool endOf(const CSVGPathSeg *seg, double &x, double &y)
{
    const auto *s = static_cast<const Seg *>(seg);
    x = s->x;
    y = s->y;
    return true;
}

// The end point as the segment stores it (a close-path's stored point included).
bool segmentEndPoint(const CSVGPathSeg *seg, double &x, double &y)
{
    switch (seg->segType()) {
    case CSVGPathSeg::Moveto:
        return endOf<CSVGPathSegMoveto>(seg, x, y);
    case CSVGPathSeg::Lineto:
        return endOf<CSVGPathSegLineto>(seg, x, y);
    case CSVGPathSeg::CurvetoCubic:
        return endOf<CSVGPathSegCurvetoCubic>(seg, x, y);
    case CSVGPathSeg::CurvetoQuadratic:
        return endOf<CSVGPathSegCurvetoQuadratic>(seg, x, y);
    case CSVGPathSeg::Arc:
        return endOf<CSVGPathSegArc>(seg, x, y);
    case CSVGPathSeg::CurvetoCubicSmooth:
        return endOf<CSVGPathSegCurvetoCubicSmooth>(seg, x, y);
    case CSVGPathSeg::CurvetoQuadraticSmooth:
        return endOf<CSVGPathSegCurvetoQuadraticSmooth>(seg, x, y);
    case CSVGPathSeg::ClosePath:
        return endOf<CSVGPathSegClosePath>(seg, x, y);
    default:
        return false;
    }
}
} // namespace

// ---- ElementHighlight ----

ElementHighlight::ElementHighlight(CSVGElement *element, const QColor &colour) : m_element(element), m_colour(colour) {}

// Starts from empty lists, so element types not handled below end up with no nodes and no lines.
void ElementHighlight::rebuild(int activeIndex)
{
    m_nodes.clear();
    m_frameLines.clear();
    const CSVGMatrix M = m_element->matrix();
    // Takes local coordinates and stores mapped ones. A control of -1 marks a node on the shape
    // itself; 0 and 1 mark the two control handles of a cubic segment.
    auto node = [&](double x, double y, int index, int control = -1) {
        HighlightNode n;
        n.position = M.map(CSVGPoint(x, y));
        n.colour = m_colour;
        n.index = index;
        n.control = control;
        n.element = m_element;
        m_nodes.append(n);
    };
    // Runs round the box from (x, y): even indices are corners, odd ones edge midpoints. For x =
    // 0, y = 0, w = 40, h = 20, node 10003 lies at (40, 10) and 10005 at (20, 20).
    auto box = [&](double x, double y, double w, double h, bool withFrame) {
        node(x, y, 10000);
        node(x + w / 2, y, 10001);
        node(x + w, y, 10002);
        node(x + w, y + h / 2, 10003);
        node(x + w, y + h, 10004);
        node(x + w / 2, y + h, 10005);
        node(x, y + h, 10006);
        node(x, y + h / 2, 10007);
        if (withFrame) {
            // Each corner is mapped by itself, so the frame of a rotated shape turns with it
            // instead of becoming an upright box.
            const CSVGPoint tl = M.map(CSVGPoint(x, y)), tr = M.map(CSVGPoint(x + w, y));
            const CSVGPoint br = M.map(CSVGPoint(x + w, y + h)), bl = M.map(CSVGPoint(x, y + h));
            m_frameLines << FrameLine(tl, tr) << FrameLine(tr, br) << FrameLine(br, bl) << FrameLine(tl, bl);
        }
    };
    auto num = [&](const char *name) { return m_element->getAttributeNumber(QString::fromLatin1(name)); };

    switch (m_element->typeId()) {
    case CSVGElementType::Line:
        node(num("x1"), num("y1"), 0);
        node(num("x2"), num("y2"), 1);
        break;
    case CSVGElementType::Rect:
    case CSVGElementType::Image:
        box(num("x"), num("y"), num("width"), num("height"), false);
        break;
    case CSVGElementType::Circle: {
        const double r = num("r");
        // The box encloses the circle: cx = 50, cy = 40, r = 10 gives x = 40, y = 30 and sides of
        // 20.
        box(num("cx") - r, num("cy") - r, 2 * r, 2 * r, true);
        break;
    }
    case CSVGElementType::Ellipse: {
        const double rx = num("rx"), ry = num("ry");
        box(num("cx") - rx, num("cy") - ry, 2 * rx, 2 * ry, true);
        break;
    }
    case CSVGElementType::Polygon:
    case CSVGElementType::Polyline:
        if (auto *poly = dynamic_cast<CSVGElementPolyline *>(m_element)) {
            const auto &points = poly->pointList();
            for (int i = 0; i < points.size(); ++i)
                node(points.at(i).x, points.at(i).y, i);
        }
        break;
    case CSVGElementType::Path:
        if (auto *path = dynamic_cast<CSVGElementPath *>(m_element)) {
            for (int i = 0; i < path->segmentCount(); ++i) {
                CSVGPathSeg *seg = path->segmentAt(i);
                if (!seg)
                    continue;
                double x = 0.0, y = 0.0;
                // Skipped segments still use up their number, so a node's index stays the
                // segment's position in the path.
                if (!segmentEndPoint(seg, x, y))
                    continue;
                if (seg->segType() == CSVGPathSeg::CurvetoCubic && i == activeIndex) {
                    auto *cubic = static_cast<CSVGPathSegCurvetoCubic *>(seg);
                    // Mirrors the stored control point through the end point: with x = 100 and x2
                    // = 80, rx is 120. The line joining the two handles therefore passes through
                    // the end point.
                    const double rx = 2 * x - cubic->x2, ry = 2 * y - cubic->y2;
                    node(rx, ry, i, 1);
                    node(cubic->x2, cubic->y2, i, 0);
                    m_frameLines << FrameLine(M.map(CSVGPoint(rx, ry)), M.map(CSVGPoint(cubic->x2, cubic->y2)));
                }
                // Added after the segment's handles, so the last node of a path is an end point,
                // which handleAt() tries first.
                node(x, y, i);
            }
        }
        break;
    case CSVGElementType::Text:
        if (CSVGElementShape *shape = m_element->toShape()) {
            const CSVGRect b = shape->localBounds();
            // The margin of 5 is added before mapping and scales with the element, while the
            // second frame lies 1 further out after mapping. Unscaled, with b.x = 10 and a width
            // of 30, the frames run from 5 to 45 and from 4 to 46. Text gets lines but no nodes.
            const CSVGPoint tl = M.map(CSVGPoint(b.x - 5, b.y - 5));
            const CSVGPoint tr = M.map(CSVGPoint(b.x + b.width + 5, b.y - 5));
            const CSVGPoint br = M.map(CSVGPoint(b.x + b.width + 5, b.y + b.height + 5));
            const CSVGPoint bl = M.map(CSVGPoint(b.x - 5, b.y + b.height + 5));
            m_frameLines << FrameLine(tl, tr) << FrameLine(tr, br) << FrameLine(br, bl) << FrameLine(tl, bl);
            const CSVGPoint otl(tl.x - 1, tl.y - 1), otr(tr.x + 1, tr.y - 1);
            const CSVGPoint obr(br.x + 1, br.y + 1), obl(bl.x - 1, bl.y + 1);
            m_frameLines << FrameLine(otl, otr) << FrameLine(otr, obr) << FrameLine(obr, obl) << FrameLine(otl, obl);
        }
        break;
    default:
        break;
    }
}

// ---- ElementHighlightList ----

ElementHighlightList::~ElementHighlightList()
{
    clear();
}

ElementHighlight *ElementHighlightList::find(const CSVGElement *element) const
{
    return m_byElement.value(element, nullptr);
}

// Element, index and control together identify a node across rebuilds. Only the position is
// copied; a picked node with no counterpart, such as a control handle no longer shown, keeps its
// old position.
void ElementHighlightList::refreshPicked(const ElementHighlight *highlight)
{
    const QVector<HighlightNode> fresh = highlight->nodes();
    for (HighlightNode &picked : m_picked) {
        for (const HighlightNode &n : fresh) {
            if (n.element == picked.element && n.index == picked.index && n.control == picked.control) {
                picked.position = n.position;
                break;
            }
        }
    }
}

ElementHighlight *ElementHighlightList::addHighlight(CSVGElement *element, const QColor &colour)
{
    if (!element)
        return nullptr;
    // An element that already has a highlight keeps its first colour; the one passed in is used
    // only for new highlights.
    ElementHighlight *h = find(element);
    if (h) {
        h->rebuild(-1);
        refreshPicked(h);
    } else {
        h = new ElementHighlight(element, colour);
        m_highlights.append(h);
        m_byElement.insert(element, h);
        h->rebuild(-1);
    }
    // Shape children are visited in either case, so a group's highlight covers its nested shapes
    // too.
    for (int i = 0; i < element->childCount(); ++i) {
        CSVGElement *child = element->childAt(static_cast<quint32>(i));
        if (child->isShape())
            addHighlight(child, colour);
    }
    return h;
}

ElementHighlight *ElementHighlightList::updateHighlight(CSVGElement *element, int activeIndex)
{
    if (!element)
        return nullptr;
    // Unlike addHighlight(), this returns without visiting the children when the element is
    // already highlighted; they are reached only when its highlight is created.
    if (ElementHighlight *h = find(element)) {
        h->rebuild(activeIndex);
        refreshPicked(h);
        return h;
    }
    auto *h = new ElementHighlight(element, QColor(0, 255, 0));
    m_highlights.append(h);
    m_byElement.insert(element, h);
    h->rebuild(activeIndex);
    for (int i = 0; i < element->childCount(); ++i) {
        CSVGElement *child = element->childAt(static_cast<quint32>(i));
        if (child->isShape())
            updateHighlight(child, activeIndex);
    }
    return h;
}

void ElementHighlightList::removeHighlight(CSVGElement *element)
{
    if (!element)
        return;
    ElementHighlight *h = find(element);
    if (!h)
        return;
    // Leaves the list and the hash before the delete, so neither holds a dangling pointer. The
    // element is still read afterwards for its children, so it must be alive; forgetElement()
    // serves one being destroyed.
    m_highlights.removeOne(h);
    m_byElement.remove(element);
    delete h;
    for (int i = 0; i < element->childCount(); ++i) {
        CSVGElement *child = element->childAt(static_cast<quint32>(i));
        if (child->isShape())
            removeHighlight(child);
    }
}

void ElementHighlightList::forgetElement(const CSVGElement *element)
{
    // The element serves only as a key here. Its children are not visited, so each needs its own
    // call.
    if (ElementHighlight *h = m_byElement.take(element)) {
        m_highlights.removeOne(h);
        delete h;
    }
    // Going backwards, a removal shifts only entries that have been checked already.
    for (int i = m_picked.size() - 1; i >= 0; --i) {
        if (m_picked.at(i).element == element)
            m_picked.remove(i);
    }
}

void ElementHighlightList::rebuildAll()
{
    // Rebuilding with -1 hides the control handles that updateHighlight() had shown.
    for (ElementHighlight *h : m_highlights)
        h->rebuild(-1);
}

void ElementHighlightList::clear()
{
    // qDeleteAll() frees the highlights but leaves the pointers in place, so the list and the hash
    // have to be emptied as well.
    qDeleteAll(m_highlights);
    m_highlights.clear();
    m_byElement.clear();
    m_picked.clear();
}

HighlightNode ElementHighlightList::handleAt(const CSVGPoint &point, double tolerance) const
{
    // The reach is a square with its edges included: a tolerance of 5 around x = 10 accepts 5 to
    // 15. The point must be in document coordinates, like the nodes.
    auto under = [&](const HighlightNode &n) {
        return std::fabs(n.position.x - point.x) <= tolerance && std::fabs(n.position.y - point.y) <= tolerance;
    };
    for (const ElementHighlight *h : m_highlights) {
        const QVector<HighlightNode> nodes = h->nodes();
        // Text highlights have no nodes, and last() requires at least one.
        if (nodes.isEmpty())
            continue;
        // The last node (the one being drawn) goes before the others.
        if (under(nodes.last()))
            return nodes.last();
        for (const HighlightNode &n : nodes) {
            if (under(n))
                return n;
        }
    }
    // A default node means nothing was hit. Where handles of several elements overlap, the
    // earliest highlight in the list wins.
    return HighlightNode();
}

// Adds to the nodes picked before, so a node inside two successive rectangles is entered twice
// unless clearPicked() is called in between.
void ElementHighlightList::pickNodesInRect(const CSVGRect &rect)
{
    for (const ElementHighlight *h : m_highlights) {
        for (const HighlightNode &n : h->nodes()) {
            if (rect.contains(n.position))
                m_picked.append(n);
        }
    }
}
