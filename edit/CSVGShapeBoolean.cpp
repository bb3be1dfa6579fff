/*
 * Computes unions and differences of SVG shapes on integer polygons. addShape splits a shape into
 * nested outlines, addShapePaths loads them into the inherited Clipper state, and buildResults
 * runs the operation and turns the solution into elements under the root. m_source carries the
 * element whose position_id the results take over. A Clipper exception is logged, and one in the
 * execution itself yields no results.
 */
#include "CSVGShapeBoolean.h"

#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "CSVGShapeUtils.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolygonClipping.h"

CSVGShapeBoolean::CSVGShapeBoolean(CSVGDocument *document)
    : m_document(document)
{
}

// Nonzero filling sums orientations: an outline counts +1, its hole -1 and an island in that hole
// +1, so the winding is 1 in the body, 0 in the hole and 1 on the island. Without the flip at each
// level the hole would reach 2 and be filled.
void CSVGShapeBoolean::addShapePaths(const OutlineRecord &tree, bool reversed)
{
    const QPolygonF polygon = CSVGUtils::flattenPath(tree.path, QTransform()).value(0);
    if (polygon.isEmpty())
        return;
    const ClipperLib::Path path = CSVGUtils::toClipperPath(polygon, reversed);
    if (path.size() >= 2) {
        try {
            AddPath(path, ClipperLib::ptSubject, true);
        } catch (const ClipperLib::clipperException &e) {
            qWarning("Clipper refused an outline: %s", e.what());
        }
    }
    for (const OutlineRecord &child : tree.children)
        addShapePaths(child, !reversed);
}

void CSVGShapeBoolean::addShape(CSVGElement *shape)
{
    if (!shape || !shape->isShape())
        return;
    QVector<OutlineRecord> records;
    CSVGUtils::subtreeOutlines(shape, records);
    if (records.isEmpty())
        return;
    CSVGUtils::sortOutlinesByArea(records);
    // Each further shape with outlines replaces the source, so a union of several shapes takes its
    // position_id from the last one that had any.
    m_source = records.last().element;
    for (const OutlineRecord &tree : CSVGUtils::nestOutlines(records))
        addShapePaths(tree, false);
}

QList<CSVGElement *> CSVGShapeBoolean::buildResults(ClipperLib::ClipType type, bool close)
{
    ClipperLib::Paths solution;
    try {
        // Where two shapes overlap the winding is 2, which nonzero still fills; an even-odd rule
        // would cut the overlap out of a union.
        Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException &e) {
        qWarning("Clipper failed: %s", e.what());
        solution.clear();
    }
    QVector<OutlineRecord> records;
    for (const ClipperLib::Path &p : solution) {
        const QPolygonF polygon = CSVGUtils::fromClipperPath(p, close);
        if (polygon.size() < 2)
            continue;
        OutlineRecord r;
        r.element = m_source;
        r.path.moveTo(polygon.first());
        for (int i = 1; i < polygon.size(); ++i)
            r.path.lineTo(polygon.at(i));
        records.append(r);
    }
    QList<CSVGElement *> built = CSVGUtils::outlinesToElements(m_document, records);
    CSVGElement *root = m_document->rootElement();
    if (root) {
        // Groups for pieces with holes entered the root when they were built; only the detached
        // paths still have to be added.
        for (CSVGElement *e : built)
            if (e->parent() != root)
                root->addChild(e, false, false);
    }
    return built;
}

QList<CSVGElement *> CSVGShapeBoolean::unite(const QList<CSVGElement *> &shapes, bool close)
{
    for (CSVGElement *shape : shapes)
        addShape(shape);
    return buildResults(ClipperLib::ctUnion, close);
}

QList<CSVGElement *> CSVGShapeBoolean::subtract(CSVGElement *shape, const QPainterPath &cutter, bool close)
{
    addShape(shape);
    try {
        if (cutter.elementCount() == 2) {
            // A straight cut: a sliver triangle one integer unit wide at p.
            const QPointF p = cutter.elementAt(0);
            const QPointF q = cutter.elementAt(1);
            const ClipperLib::cInt px = CSVGUtils::toClipperCoordinate(p.x());
            const ClipperLib::cInt py = CSVGUtils::toClipperCoordinate(p.y());
            // Two points enclose no area, so Clipper could not subtract them. A cut from (0, 0) to
            // (500, 0) in integer units becomes the triangle (0, 0), (500, 0), (1, 1).
            ClipperLib::Path tri{{px, py},
                                 {CSVGUtils::toClipperCoordinate(q.x()), CSVGUtils::toClipperCoordinate(q.y())},
                                 {px + 1, py + 1}};
            AddPath(tri, ClipperLib::ptClip, true);
        } else {
            for (const QPolygonF &polygon : CSVGUtils::flattenPath(cutter, QTransform())) {
                const ClipperLib::Path path = CSVGUtils::toClipperPath(polygon);
                if (path.size() >= 2)
                    AddPath(path, ClipperLib::ptClip, true);
            }
        }
    } catch (const ClipperLib::clipperException &e) {
        qWarning("Clipper refused the cutter: %s", e.what());
    }
    return buildResults(ClipperLib::ctDifference, close);
}

void CSVGShapeBoolean::mergeSelection(CSVGDocument *document)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.size() < 2 || !document->rootElement())
        return;
    CSVGShapeBoolean clipper(document);
    const QList<CSVGElement *> merged = clipper.unite(selection, true);
    auto *composite = new CActionComposite(document);
    document->history().push(composite);
    for (CSVGElement *e : merged)
        composite->add(new CActionAdd(document, document->rootElement(), e));
    document->clearSelection();
    // The loop runs over the list taken before the selection was cleared. Each deletion action is
    // created while its shape still has its parent, and the union was built earlier because it
    // reads these shapes.
    for (CSVGElement *e : selection) {
        composite->add(new CActionDel(document, e));
        e->removeFromParent(true);
    }
    document->setSceneDirty(true, true);
}
