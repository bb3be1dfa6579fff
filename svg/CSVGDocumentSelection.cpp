// Queries on shapes that the editing layer, copy and paste and the writer share:
// outlines, orderings and the overlap marks.
#include "CSVGDocument.h"
#include "CSVGElementShape.h"

#include <algorithm>
#include <cmath>

namespace {
// Compares one edge of the untransformed bounds mapped through the accumulated matrix;
// false unless both are shapes.
bool lessByEdge(CSVGElement *a, CSVGElement *b, double CSVGRect::*edge)
{
    CSVGElementShape *sa = a ? a->toShape() : nullptr;
    CSVGElementShape *sb = b ? b->toShape() : nullptr;
    if (!sa || !sb)
        return false;
    return sa->localBounds().transformed(sa->matrix()).*edge < sb->localBounds().transformed(sb->matrix()).*edge;
}
} // namespace

QPainterPath CSVGDocument::elementOutline(CSVGElement *element)
{
    if (!element)
        return QPainterPath();
    // A shape's transformed path already holds its shape descendants; adding them again
    // would give every child outline twice.
    if (CSVGElementShape *shape = element->toShape())
        return shape->transformedPath();
    QPainterPath outline;
    for (CSVGElement *child : element->children())
        outline.addPath(elementOutline(child));
    return outline;
}

void CSVGDocument::sortByArea(QList<CSVGElementShape *> &shapes)
{
    QVector<QPair<double, CSVGElementShape *>> keyed;
    keyed.reserve(shapes.size());
    for (CSVGElementShape *shape : qAsConst(shapes)) {
        double area = 0.0;
        if (shape) {
            const CSVGRect r = shape->bounds();
            area = r.width * r.height;
        }
        // Not-a-number areas sort last instead of breaking the ordering.
        keyed.append({std::isnan(area) ? HUGE_VAL : area, shape});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const QPair<double, CSVGElementShape *> &a, const QPair<double, CSVGElementShape *> &b) {
                  return a.first < b.first;
              });
    for (int i = 0; i < keyed.size(); ++i)
        shapes[i] = keyed.at(i).second;
}

bool CSVGDocument::lessByLeft(CSVGElement *a, CSVGElement *b)
{
    return lessByEdge(a, b, &CSVGRect::x);
}

bool CSVGDocument::lessByTop(CSVGElement *a, CSVGElement *b)
{
    return lessByEdge(a, b, &CSVGRect::y);
}

bool CSVGDocument::lessByPosition(CSVGElement *a, CSVGElement *b)
{
    CSVGElementShape *sa = a ? a->toShape() : nullptr;
    CSVGElementShape *sb = b ? b->toShape() : nullptr;
    // Shapes come before everything else, which keeps this a strict ordering.
    if (!sa || !sb)
        return sa && !sb;
    const CSVGRect ra = sa->bounds();
    const CSVGRect rb = sb->bounds();
    if (std::fabs(ra.x - rb.x) < 0.001)
        return ra.y < rb.y;
    return ra.x < rb.x;
}

bool CSVGDocument::isIntersected(CSVGElementShape *shape) const
{
    // Asked for every shape painted: no id looked up while nothing intersects.
    if (!m_root || !shape || m_intersectingIds.isEmpty())
        return false;
    return m_intersectingIds.contains(shape->getId());
}
