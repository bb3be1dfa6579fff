#include "DouglasPeuckerSimplify.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double dd = QPointF::dotProduct(d, d);
    QPointF nearest = a;
    if (dd != 0.0) {
        const double t = QPointF::dotProduct(p - a, d) / dd;
        if (t > 1.0)
            nearest = b;
        else if (t >= 0.0)
            nearest = a + t * d;
    }
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

// The split order of the classic recursion (left part, split point, right
// part), driven by an explicit stack so that long outlines cannot exhaust the
// call stack. A negative index on the stack means "emit that point".
void DouglasPeuckerSimplify::keptIndices(const QVector<QPointF> &points, int first, int last,
                                         double tolerance, QVector<int> &kept)
{
    if (first < 0 || last >= points.size())
        return;

    QVector<std::pair<int, int>> stack;
    stack.append({first, last});
    while (!stack.isEmpty()) {
        const std::pair<int, int> range = stack.takeLast();
        if (range.first < 0) {
            kept.append(range.second);
            continue;
        }
        const int from = range.first;
        const int to = range.second;
        if (to - from < 2)
            continue;

        const QPointF &a = points.at(from);
        const QPointF &b = points.at(to);
        double maxDistance = 0.0;
        int split = -1;
        for (int i = from + 1; i < to; ++i) {
            const double distance = distanceToSegment(points.at(i), a, b);
            if (distance > maxDistance) {
                maxDistance = distance;
                split = i;
            }
        }
        if (split < 0 || !(maxDistance > tolerance))
            continue;

        stack.append({split, to});
        stack.append({-1, split});
        stack.append({from, split});
    }
}

void DouglasPeuckerSimplify::simplifySection(const QVector<QPointF> &points, int first, int last,
                                             double tolerance, QVector<QPointF> &kept) const
{
    QVector<int> indices;
    keptIndices(points, first, last, tolerance, indices);
    for (int i : indices)
        kept.append(points.at(i));
}

QPolygonF DouglasPeuckerSimplify::simplify(const QPolygonF &polygon, double tolerance) const
{
    if (polygon.isEmpty() || polygon.first() != polygon.last())
        return polygon;

    // A polygon without extent (all points equal) or with non-finite points
    // cannot be normalised; it is measured as it stands instead.
    const QRectF box = polygon.boundingRect();
    double scale = std::max(box.width(), box.height());
    double left = box.left();
    double top = box.top();
    if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(left) || !std::isfinite(top)) {
        scale = 1.0;
        left = 0.0;
        top = 0.0;
    }

    QVector<QPointF> normalised;
    normalised.reserve(polygon.size());
    for (const QPointF &p : polygon)
        normalised.append(QPointF((p.x() - left) / scale, (p.y() - top) / scale));

    QVector<int> indices;
    keptIndices(normalised, 0, normalised.size() - 1, tolerance, indices);

    // The first point always leads and closes the result, even when the
    // outline passes through it again somewhere in between.
    QPolygonF result;
    result.reserve(indices.size() + 2);
    result.append(polygon.first());
    for (int i : indices)
        result.append(polygon.at(i));
    result.append(polygon.first());
    return result;
}
