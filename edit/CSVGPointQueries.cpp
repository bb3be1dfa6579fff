#include "CSVGPointQueries.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "CSVGShapeUtils.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// The own box mapped by the matrix holds the exact bounds and costs four point
// mappings instead of mapping the whole outline: most shapes are ruled out by it.
bool looseBoundsContain(CSVGElementShape *shape, const QPointF &point)
{
    if (shape->childCount() > 0)
        return true;
    const CSVGRect box = shape->localBounds().transformed(shape->matrix());
    const double e = 1e-6 * (1.0 + std::fabs(point.x()) + std::fabs(point.y()));
    return box.inflated(e, e).contains(CSVGPoint(point.x(), point.y()));
}

bool hitsShape(CSVGElement *child, const QPointF &point)
{
    CSVGElementShape *shape = child->toShape();
    if (!shape || !child->isShape())
        return false;
    if (!looseBoundsContain(shape, point) || !shape->bounds().contains(CSVGPoint(point.x(), point.y())))
        return false;
    QString groupId, elementId;
    return shape->hitTestOutline(point.x(), int(point.y()), groupId, elementId);
}

// The top-level shapes over the leaves entered in a cell.
void addTopLevelShapes(const DocumentShapeIndex::Cell *cell, const CSVGElement *root, QVector<CSVGElement *> &tops)
{
    if (!cell)
        return;
    for (CSVGElement *e : cell->entries) {
        while (e && e->parent() != root)
            e = e->parent();
        if (e && !tops.contains(e))
            tops.append(e);
    }
}

} // namespace

namespace CSVGPointQueries {

QList<CSVGElement *> shapesAtPointByScan(CSVGDocument *document, const QPointF &point)
{
    QList<CSVGElement *> hits;
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return hits;
    for (CSVGElement *child : root->children()) {
        if (hitsShape(child, point))
            hits.append(child);
    }
    return hits;
}

QList<CSVGElement *> shapesAtPoint(CSVGDocument *document, const QPointF &point)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    // The root stays dirty until the first paint has entered every shape in the shape index.
    if (!root || root->isDirty())
        return shapesAtPointByScan(document, point);
    // Shapes changed since the last paint take their new cells first.
    document->shapeIndex().refresh();
    QVector<CSVGElement *> tops;
    addTopLevelShapes(document->shapeIndex().cellAt(point.x(), point.y()), root, tops);
    // The hit tests look at the row truncated towards zero, which may lie in the next cell.
    const double row = int(point.y());
    if (document->shapeIndex().cellAt(point.x(), row) != document->shapeIndex().cellAt(point.x(), point.y()))
        addTopLevelShapes(document->shapeIndex().cellAt(point.x(), row), root, tops);
    QList<CSVGElement *> hits;
    for (CSVGElement *top : qAsConst(tops)) {
        if (hitsShape(top, point))
            hits.append(top);
    }
    if (hits.size() > 1)
        std::sort(hits.begin(), hits.end(), [root](CSVGElement *a, CSVGElement *b) {
            return root->children().indexOf(a) < root->children().indexOf(b);
        });
    return hits;
}

CSVGElement *snapToOpenPathEnd(CSVGDocument *document, QPointF &point, double tolerance)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return nullptr;
    for (CSVGElement *e : CSVGUtils::collectShapes(root)) {
        CSVGElementShape *shape = e->toShape();
        if (!shape || !shape->bounds().contains(CSVGPoint(point.x(), point.y())))
            continue;
        const QPainterPath outline = shape->transformedPath();
        if (outline.isEmpty())
            continue;
        const QPointF s = outline.pointAtPercent(0.0);
        const QPointF end = outline.pointAtPercent(1.0);
        if (s == end)
            continue;
        if (QLineF(point, s).length() < tolerance)
            point = s;
        else if (QLineF(point, end).length() < tolerance)
            point = end;
        else
            continue;
        CSVGElement *top = e;
        while (top->parent() && top->parent() != root)
            top = top->parent();
        return top;
    }
    return nullptr;
}

bool markBoundaryPoint(const MarkedOutline &context, int i, int j, QPointF &result)
{
    const int n = context.polygon.size();
    if (n == 0 || i < -n || j < -n)
        return false;
    const int a = (n + i) % n;
    const int b = (n + j) % n;
    if (context.marked.contains(a) || !context.marked.contains(b))
        return false;
    QPointF p = context.polygon.at(a);
    QPointF q = context.polygon.at(b);
    QPointF m = (p + q) / 2.0;
    // Bisection halves the distance each step; the cap covers non-finite input.
    for (int step = 0; step < 2000 && QLineF(p, m).length() > 1.0; ++step) {
        if (context.area.contains(m))
            q = m;
        else
            p = m;
        m = (p + q) / 2.0;
    }
    result = m;
    return true;
}

} // namespace CSVGPointQueries
