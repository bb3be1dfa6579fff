/*
 * Works out the order in which pieces are cut, splits outlines into windows and adds cut polylines
 * to a drawing. Shapes are reduced to records holding their largest polygon, orderPiecesForCutting
 * sorts these, and children that got no record are put back behind the sorted ones. The result is
 * either returned as lists that leave the tree alone or applied to the tree; both ways share the
 * same helpers and so agree. Only the root's children and the direct children of its pieces are
 * ordered, nothing deeper. Bounds and transformed paths are read as they stand, so matrices must
 * be up to date beforehand.
 */
#include "CSVGCuttingRecords.h"
#include "CSVGDocument.h"
#include "CSVGElementPolyline.h"
#include "CSVGElementShape.h"
#include "geometry/ContourCuttingOrder.h"
#include "geometry/CSVGUtils.h"
#include "geometry/IntersectionSearch.h"
#include "geometry/PolylineClip.h"
#include "svg/context/CSVGContext.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// An element that is no shape counts as area 0, so the ascending sort in orderedChildren moves it
// to the front, away from the last place kept for the largest.
double boundsArea(CSVGElement *e)
{
    CSVGElementShape *s = e->isShape() ? e->toShape() : nullptr;
    if (!s)
        return 0.0;
    const CSVGRect r = s->bounds();
    return r.width * r.height;
}

// Order followed by the parent's other children in their old order.
std::vector<CSVGElement *> completedOrder(CSVGElement *parent, const std::vector<CSVGElement *> &order)
{
    // The result has to name every child, because setChildOrder detaches and adds back only what
    // it is given.
    const std::unordered_set<CSVGElement *> ordered(order.begin(), order.end());
    std::vector<CSVGElement *> all(order);
    for (CSVGElement *c : parent->children())
        if (!ordered.count(c))
            all.push_back(c);
    return all;
}

void setChildOrder(CSVGElement *parent, const std::vector<CSVGElement *> &all)
{
    // All children are detached before the first is added back, so the list is rebuilt in exactly
    // the order of the vector.
    for (CSVGElement *c : all)
        parent->detachChild(c);
    for (CSVGElement *c : all)
        parent->addChild(c, false, false);
    parent->updateMatrix(parent->parent(), false);
}

} // namespace

double cuttingSegmentLength()
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QStringLiteral("SegmentLength")).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 500.0;
}

namespace {

// The ordered top-level shapes, without the rest.
std::vector<CSVGElement *> orderedPieces(CSVGElement *root, double segmentLength, bool positionFirst)
{
    std::vector<CSVGElement *> top(root->children().begin(), root->children().end());
    // Sorting by position first makes the outcome depend on where the pieces lie; the stable sort
    // leaves the old child order to decide only between ties.
    if (positionFirst)
        std::stable_sort(top.begin(), top.end(), CSVGDocument::lessByPosition);
    return orderPiecesForCutting(buildPieceRecords(top, 0.5, segmentLength));
}

// A piece's children in cutting order with the largest last; empty for a
// piece without children.
std::vector<CSVGElement *> orderedChildren(CSVGElement *piece, double segmentLength, bool positionFirst)
{
    if (!piece->isShape() || piece->childCount() == 0)
        return {};
    std::vector<CSVGElement *> kids(piece->children().begin(), piece->children().end());
    if (positionFirst)
        std::stable_sort(kids.begin(), kids.end(), CSVGDocument::lessByPosition);
    // Being stable, this keeps children of equal area in the order they had, by position if that
    // was asked for. Areas 4, 100 and 25 become 4, 25 and 100, and the 100 is then taken out.
    std::stable_sort(kids.begin(), kids.end(),
                     [](CSVGElement *a, CSVGElement *b) { return boundsArea(a) < boundsArea(b); });
    // The largest child is held out of the ordering and appended afterwards, so it follows its
    // ordered siblings whatever order they get. The list cannot be empty here, since a piece
    // without children has already returned.
    CSVGElement *largest = kids.back();
    kids.pop_back();
    std::vector<CSVGElement *> inner = orderPiecesForCutting(buildPieceRecords(kids, 0.5, segmentLength));
    inner.push_back(largest);
    // Children without a record, such as those that are no shapes, come after the largest.
    return completedOrder(piece, inner);
}

} // namespace

// Gives the order orderChildrenForCutting would apply, without moving anything. The pieces include
// the root's children that are no shapes; a piece has an entry in children only when it has
// children of its own. A null root gives an empty result.
CuttingOrder cuttingOrder(CSVGElement *root, double segmentLength, bool positionFirst)
{
    CuttingOrder result;
    if (!root)
        return result;
    const std::vector<CSVGElement *> order = orderedPieces(root, segmentLength, positionFirst);
    result.pieces = completedOrder(root, order);
    for (CSVGElement *piece : order) {
        std::vector<CSVGElement *> kids = orderedChildren(piece, segmentLength, positionFirst);
        if (!kids.empty())
            result.children.emplace(piece, std::move(kids));
    }
    return result;
}

void orderChildrenForCutting(CSVGElement *root, double segmentLength, bool positionFirst)
{
    if (!root)
        return;
    const std::vector<CSVGElement *> order = orderedPieces(root, segmentLength, positionFirst);
    setChildOrder(root, completedOrder(root, order));
    // The pointers in order stay good after the root was rearranged, because the same elements
    // were detached and added again.
    for (CSVGElement *piece : order) {
        const std::vector<CSVGElement *> kids = orderedChildren(piece, segmentLength, positionFirst);
        if (!kids.empty())
            setChildOrder(piece, kids);
    }
}

// Joins the element's own path, mapped by its matrix, with the children's transformed paths in the
// order given. With a list from cuttingOrder this yields the piece's path in cutting order while
// the tree keeps its own. Null children and those that are no shapes are skipped.
QPainterPath transformedPathInOrder(CSVGElement *element, const std::vector<CSVGElement *> &children)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape)
        return {};
    QPainterPath result = CSVGElementShape::toTransform(element->matrix()).map(shape->path());
    for (CSVGElement *child : children)
        if (CSVGElementShape *s = child ? child->toShape() : nullptr)
            result.addPath(s->transformedPath());
    return result;
}

CuttingRecordSet buildPieceRecords(const std::vector<CSVGElement *> &shapes, double factor, double stripWidth)
{
    CuttingRecordSet set;
    set.factor = factor;
    set.stripWidth = stripWidth;
    for (CSVGElement *e : shapes) {
        CSVGElementShape *shape = e ? e->toShape() : nullptr;
        if (!shape || !e->isShape())
            continue;
        CuttingRecord r;
        r.element = e;
        // One polygon stands for the whole piece: smaller contours and holes count neither in the
        // outline nor in the bounds taken from it.
        r.outline = CSVGElementShape::largestPolygon(shape->transformedPath());
        r.bounds = r.outline.boundingRect();
        set.records.append(r);
    }
    return set;
}

std::vector<QVector<QPolygonF>> segmentOutlines(CSVGElement *element, const QRectF &window, double overlap)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape || !element->isShape())
        return {};
    return segmentOutlines(shape->transformedPath(), window, overlap);
}

std::vector<QVector<QPolygonF>> segmentOutlines(const QPainterPath &outline, const QRectF &window, double overlap)
{
    // Holes before the contour that holds them, as the whole drawing is cut.
    const QVector<QPolygonF> polygons = orderContoursInnerFirst(CSVGUtils::flattenPath(outline, QTransform()));
    // An outline that flattens to nothing gives an empty list, not a list of empty windows.
    if (polygons.isEmpty())
        return {};
    return CSVGUtils::clipIntoWindows(QList<QPolygonF>(polygons.begin(), polygons.end()), window, overlap);
}

CSVGElement *CSVGDocument::addCutPolyline(const QPolygonF &polyline, const CSVGDocument *defaults)
{
    CSVGElement *root = rootElement();
    CSVGElement *e = createElement(QStringLiteral("polyline"));
    if (!root || !e)
        return nullptr;
    // Another document is passed when the polyline goes into a helper drawing but should look like
    // the drawing it came from.
    if (!defaults)
        defaults = this;
    e->setAttribute(QStringLiteral("stroke"), defaults->defaultStroke(), false);
    e->setAttribute(QStringLiteral("stroke-width"), defaults->defaultStrokeWidth(), false);
    e->setAttribute(QStringLiteral("stroke-dasharray"), defaults->defaultStrokeDashArray(), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("fill"), defaults->defaultFill(), false);
    e->setAttribute(QStringLiteral("fill-opacity"), defaults->defaultFillOpacity(), false);
    root->appendChild(e, true);
    CSVGElementPolyline::PointList points;
    points.reserve(polyline.size());
    for (const QPointF &p : polyline)
        points.append(CSVGPoint(p.x(), p.y()));
    e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    // The points are already in the root's coordinates, so the polyline carries the identity
    // matrix.
    e->setAttribute(QStringLiteral("transform"), CSVGMatrix().toString(), true);
    e->updateMatrix(root, false);
    return e;
}
