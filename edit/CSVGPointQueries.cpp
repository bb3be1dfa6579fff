#include "CSVGPointQueries.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "CSVGShapeUtils.h"

#include <QLineF>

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

} // namespace

namespace CSVGPointQueries {

QList<CSVGElement *> shapesAtPoint(CSVGDocument *document, const QPointF &point)
{
    QList<CSVGElement *> hits;
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return hits;
    for (CSVGElement *child : root->children()) {
        CSVGElementShape *shape = child->toShape();
        if (!shape || !child->isShape())
            continue;
        if (!looseBoundsContain(shape, point) || !shape->bounds().contains(CSVGPoint(point.x(), point.y())))
            continue;
        QString groupId, elementId;
        if (shape->hitTestOutline(point.x(), int(point.y()), groupId, elementId))
            hits.append(child);
    }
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
