/*
 * Edits outlines by building a new path and swapping it for the old shape, and marks vertices
 * under a band. insertVertexAtPoint and bendEdge search the leaf shapes of the selection in
 * document coordinates, stop at the first edge that fits, let NodeTools::placeUnder fit the new
 * path to the old parent, and hand over to replaceShape, which records the undo step. edgeAtPoint
 * only looks an edge up and changes nothing. hoverPath replaces no shape: it leaves its result as
 * marks in the shapes and picked nodes in the document's highlights.
 */
#include "CSVGNodeEditing.h"

#include "CSVGSelectionQueries.h"
#include "CSVGShapeUtils.h"
#include "CSVGTools.h"
#include "NodeToolSupport.h"
#include "geometry/CSVGUtils.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "svg/EditSession.h"

#include <QColor>
#include <QTransform>

#include <cmath>

namespace {

const QColor kGreen(0, 255, 0);

// Puts replacement in shape's place in one undo step and selects it.
void replaceShape(CSVGDocument *document, CSVGElement *shape, CSVGElement *replacement)
{
    // The callers have checked that shape has a parent. It is read first, because shape leaves the
    // tree at the end.
    CSVGElement *parent = shape->parent();
    parent->addChild(replacement, true, true);
    replacement->updateMatrix(parent, false);
    if (CSVGElementShape *s = replacement->toShape())
        s->buildPath();
    auto *composite = new CActionComposite(document);
    composite->add(new CActionAdd(document, parent, replacement));
    // The delete action takes shape while it is still in the tree; shape is then only removed from
    // its parent, not deleted.
    composite->add(new CActionDel(document, shape));
    document->history().push(composite);
    // The selection is emptied before shape leaves the tree, so that it does not keep an element
    // that is no longer drawn.
    document->clearSelection();
    document->selectElement(replacement, kGreen);
    shape->removeFromParent(true);
    document->setSceneDirty(true, true);
}

// Read from the context on each call, so a changed setting counts from the next edit. A value that
// is not a number gives 0.
double flatteningThreshold()
{
    return CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble();
}

} // namespace

void CSVGNodeEditing::insertVertexAtPoint(CSVGDocument *document, EditSession &session, const QPointF &p)
{
    document->setSceneDirty(true, false);
    const double tolerance = session.snapTolerance();
    for (CSVGElement *selected : document->selectedElements()) {
        for (CSVGElement *leaf : CSVGUtils::collectShapes(selected)) {
            CSVGElementShape *shape = leaf->toShape();
            if (!shape || !shape->parent())
                continue;
            // Each sub-path on its own, so that holes are not joined to their outline.
            QList<QPolygonF> polygons =
                CSVGUtils::flattenPath(shape->transformedPath(), QTransform(), flatteningThreshold());
            // The loop works on references: the new vertex goes into polygons itself, which is
            // then written out whole, with the other sub-paths unchanged.
            for (QPolygonF &poly : polygons) {
                for (int i = 0; i + 1 < poly.size(); ++i) {
                    const QPointF a = poly[i], b = poly[i + 1];
                    const double ab2 = QPointF::dotProduct(b - a, b - a);
                    // An edge without length has no direction, and ab2 is the divisor below.
                    if (ab2 <= 0.0)
                        continue;
                    // The tolerance limits the detour through p, not the distance from the edge.
                    // For the edge (0,0) to (10,0) and p at (5,1) the detour is about 10.2 against
                    // 10, a hit with tolerance 0.5. On longer edges the same tolerance reaches
                    // further out: at the middle of an edge of length 100, a tolerance of 1
                    // accepts points up to about 7 away.
                    if (QLineF(a, p).length() + QLineF(p, b).length() >= QLineF(a, b).length() + tolerance)
                        continue;
                    // The vertex is put on the line of the edge, not at p: in the example above t
                    // is 50 / 100 = 0.5 and the vertex lands at (5,0), so the outline keeps its
                    // form.
                    const double t = QPointF::dotProduct(p - a, b - a) / ab2;
                    poly.insert(i + 1, a + t * (b - a));
                    CSVGElement *path = NodeTools::polygonsPath(document, polygons, shape);
                    if (!NodeTools::placeUnder(path, shape->parent())) {
                        // The path has not entered the tree yet, so it is freed here and the shape
                        // stays as it was.
                        delete path;
                        return;
                    }
                    replaceShape(document, shape, path);
                    // Leaving at once matters: replaceShape has changed the selection being
                    // walked, and poly has grown under the loop.
                    return;
                }
            }
        }
    }
}

QLineF CSVGNodeEditing::edgeAtPoint(CSVGDocument *document, EditSession &session, const QPointF &p)
{
    const double tolerance = session.snapTolerance();
    for (CSVGElement *selected : document->selectedElements()) {
        for (CSVGElement *leaf : CSVGUtils::collectShapes(selected)) {
            CSVGElementShape *shape = leaf->toShape();
            if (!shape)
                continue;
            // The outline is not flattened here, unlike in insertVertexAtPoint, so curves are
            // passed over and only true line elements can be found. Both ends are returned as they
            // stand in the outline, which suits bendEdge, since it finds its edge by comparing
            // ends.
            const QPainterPath outline = shape->transformedPath();
            for (int i = 1; i < outline.elementCount(); ++i) {
                const QPainterPath::Element b = outline.elementAt(i);
                if (b.type != QPainterPath::LineToElement)
                    continue;
                const QPointF a = outline.elementAt(i - 1), e = b;
                if (a == e)
                    continue;
                if (std::fabs(QLineF(a, e).length() - QLineF(a, p).length() - QLineF(p, e).length()) < tolerance)
                    return QLineF(a, e);
            }
        }
    }
    return QLineF();
}

void CSVGNodeEditing::bendEdge(CSVGDocument *document, const QPainterPath &marker)
{
    document->setSceneDirty(true, false);
    if (marker.elementCount() != 3)
        return;
    // The marker holds the edge's start, the pulled point and the edge's end. The ends must come
    // in the outline's own direction, as a reversed pair matches no edge.
    const QPointF a = marker.elementAt(0), m = marker.elementAt(1), b = marker.elementAt(2);
    // qFuzzyCompare is relative to the size of the numbers, so a coordinate of 0 matches only 0
    // itself.
    auto same = [](const QPointF &u, const QPointF &v) { return qFuzzyCompare(u.x(), v.x()) && qFuzzyCompare(u.y(), v.y()); };
    auto text = [](const QPointF &q) { return QStringLiteral("%1 %2 ").arg(q.x(), 0, 'f', 4).arg(q.y(), 0, 'f', 4); };
    for (CSVGElement *selected : document->selectedElements()) {
        for (CSVGElement *leaf : CSVGUtils::collectShapes(selected)) {
            CSVGElementShape *shape = leaf->toShape();
            if (!shape || !shape->parent())
                continue;
            const QPainterPath outline = shape->transformedPath();
            int matched = -1;
            for (int i = 1; i < outline.elementCount() && matched < 0; ++i) {
                if (outline.elementAt(i).type == QPainterPath::LineToElement && same(outline.elementAt(i - 1), a) &&
                    same(outline.elementAt(i), b))
                    matched = i;
            }
            if (matched < 0)
                continue;
            QString d;
            // The outline is written out again element by element, and only the matched line
            // changes its kind. A curve takes up three elements, so the index skips its two data
            // points.
            for (int i = 0; i < outline.elementCount(); ++i) {
                const QPainterPath::Element e = outline.elementAt(i);
                if (e.type == QPainterPath::MoveToElement) {
                    d += QStringLiteral("M") + text(e);
                } else if (e.type == QPainterPath::CurveToElement && i + 2 < outline.elementCount()) {
                    d += QStringLiteral("C") + text(e) + text(outline.elementAt(i + 1)) + text(outline.elementAt(i + 2));
                    i += 2;
                } else if (i == matched) {
                    // This is the cubic form of the quadratic curve whose control point is m, so
                    // the curve is drawn towards m and passes halfway to it. With a (0,0), m (5,6)
                    // and b (10,0) the control points are (3.33,4) and (6.67,4), and the middle of
                    // the curve is (5,3).
                    d += QStringLiteral("C") + text((a + 2 * m) / 3) + text((b + 2 * m) / 3) + text(b);
                } else if (e.type == QPainterPath::LineToElement) {
                    d += QStringLiteral("L") + text(e);
                }
            }
            if (outline.pointAtPercent(0) == outline.pointAtPercent(1))
                d += QStringLiteral("Z");
            // The empty polygon is there only to get a path element made for shape; its outline
            // comes from the "d" set below.
            CSVGElement *path = NodeTools::polygonPath(document, QPolygonF(), false, shape);
            path->setAttribute(QStringLiteral("fill"), shape->getAttribute(QStringLiteral("fill")), true);
            path->setAttribute(QStringLiteral("d"), d.trimmed(), true);
            if (!NodeTools::placeUnder(path, shape->parent())) {
                delete path;
                return;
            }
            replaceShape(document, shape, path);
            document->selection().highlights().updateHighlight(path, -1);
            return;
        }
    }
}

QPainterPath CSVGNodeEditing::hoverPath(CSVGDocument *document, const QRectF &band, bool additive)
{
    const CSVGRect rect(band.x(), band.y(), band.width(), band.height());
    ElementHighlightList &highlights = document->selection().highlights();
    // Outside the DeleteFeature tool the band works on the first selected shape alone; with that
    // tool it searches the top-level shapes and selects those it hits.
    if (document->currentTool() != CSVGTools::DeleteFeature) {
        CSVGElement *first = CSVGSelectionQueries::firstSelected(document);
        CSVGElementShape *shape = first ? first->toShape() : nullptr;
        if (!shape)
            return QPainterPath();
        if (!additive) {
            shape->invalidateCache();
            highlights.clearPicked();
        }
        highlights.pickNodesInRect(rect);
        if (highlights.pickedNodes().size() == 1 && document->currentTool() == CSVGTools::MovePoint) {
            for (CSVGElement *leaf : CSVGUtils::collectShapes(shape))
                highlights.updateHighlight(leaf, highlights.pickedNodes().first().index);
        }
        shape->markVerticesInRect(rect);
        return QPainterPath();
    }
    CSVGElement *root = document->rootElement();
    if (!root)
        return QPainterPath();
    for (CSVGElement *child : root->children()) {
        CSVGElementShape *shape = child->toShape();
        if (!shape)
            continue;
        // The reset comes before the bounds test, so that shapes outside the band are reset too.
        if (!additive) {
            shape->invalidateCache();
            highlights.clearPicked();
        }
        const QRectF bounds = shape->bounds().toQRectF();
        if (!bounds.intersects(band) && !bounds.contains(band))
            continue;
        shape->markVerticesInRect(rect);
        bool marked = false;
        // The marks are looked for on the leaf shapes, so a group counts as hit when one of its
        // leaves holds a marked vertex.
        for (CSVGElement *leaf : CSVGUtils::collectShapes(shape))
            marked = marked || (leaf->toShape() && !leaf->toShape()->markedVertices().isEmpty());
        if (marked) {
            // Selecting a shape clears its marks: they are made again.
            if (!document->selectedElements().contains(shape)) {
                document->selectElement(shape, kGreen);
                shape->markVerticesInRect(rect);
            }
            highlights.pickNodesInRect(rect);
        }
    }
    return QPainterPath();
}
