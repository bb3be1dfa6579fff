#include "ContourCuttingOrder.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool isClosed(const QPolygonF &polygon)
{
    return polygon.size() > 2 && polygon.first() == polygon.last();
}

double enclosedArea(const QPolygonF &polygon)
{
    double twice = 0.0;
    for (int i = 0, n = polygon.size(); i < n; ++i) {
        const QPointF &a = polygon.at(i);
        const QPointF &b = polygon.at((i + 1) % n);
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

bool rectInside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
        && inner.bottom() <= outer.bottom();
}

// Most of a few points spread along the inner contour lie inside the outer
// one: a point of a hole may touch its piece's edge.
bool contourInside(const QPolygonF &inner, const QPolygonF &outer)
{
    const int samples = std::min<int>(inner.size(), 9);
    int inside = 0;
    for (int k = 0; k < samples; ++k) {
        const QPointF &p = inner.at(int(qint64(k) * inner.size() / samples));
        if (outer.containsPoint(p, Qt::OddEvenFill))
            ++inside;
    }
    return inside * 2 > samples;
}

} // namespace

QVector<QPolygonF> orderContoursInnerFirst(const QList<QPolygonF> &contours)
{
    const int n = contours.size();
    if (n < 2)
        return contours.toVector();

    QVector<QRectF> bounds(n);
    QVector<double> areas(n);
    QVector<bool> closed(n);
    for (int i = 0; i < n; ++i) {
        bounds[i] = contours.at(i).boundingRect();
        closed[i] = isClosed(contours.at(i));
        areas[i] = closed[i] ? enclosedArea(contours.at(i)) : 0.0;
    }

    // Largest first: a contour's container comes before it, and the nearest
    // container is the last one found.
    QVector<int> bySize(n);
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) { return areas[a] > areas[b]; });

    QVector<int> parent(n, -1);
    for (int s = 1; s < n; ++s) {
        const int child = bySize[s];
        for (int t = s - 1; t >= 0; --t) {
            const int candidate = bySize[t];
            if (!closed[candidate] || !(areas[candidate] > areas[child]))
                continue;
            if (rectInside(bounds[child], bounds[candidate])
                && contourInside(contours.at(child), contours.at(candidate))) {
                parent[child] = candidate;
                break;
            }
        }
    }

    QVector<QVector<int>> children(n);
    QVector<int> roots;
    for (int i = 0; i < n; ++i) {
        if (parent[i] < 0)
            roots << i;
        else
            children[parent[i]] << i;
    }

    // Children before their container, siblings in path order; a loop, not
    // recursion, since a file can nest rings as deep as it likes.
    QVector<QPolygonF> ordered;
    ordered.reserve(n);
    struct Visit
    {
        int node;
        int next; // the next child to descend into
    };
    QVector<Visit> stack;
    for (int root : roots) {
        stack.push_back({root, 0});
        while (!stack.isEmpty()) {
            Visit &top = stack.last();
            if (top.next < children[top.node].size()) {
                const int child = children[top.node][top.next++];
                stack.push_back({child, 0});
            } else {
                ordered << contours.at(top.node);
                stack.removeLast();
            }
        }
    }
    return ordered;
}
