#include "BevelStroke.h"

#include <cmath>
#include <vector>

namespace {

qreal cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The distinct points in order; true when the polygon comes back to its first point.
bool distinctPoints(const QPolygonF &polygon, std::vector<QPointF> &points)
{
    points.clear();
    points.reserve(size_t(polygon.size()));
    for (const QPointF &p : polygon) {
        if (points.empty() || p != points.back())
            points.push_back(p);
    }
    const bool closed = points.size() > 2 && points.front() == points.back();
    if (closed)
        points.pop_back();
    return closed;
}

class Walk
{
public:
    Walk(const std::vector<QPointF> &points, bool closed, qreal half) : m_points(points)
    {
        const size_t n = points.size(), edges = closed ? n : n - 1;
        m_along.resize(edges);
        m_across.resize(edges);
        for (size_t i = 0; i < edges; ++i) {
            const QPointF d = points[(i + 1) % n] - points[i];
            const qreal length = std::hypot(d.x(), d.y());
            if (!(length > 0) || !std::isfinite(length))
                return;
            m_along[i] = d / length * half;
            // The pen's half width to the left of the edge on a device whose y points down.
            m_across[i] = QPointF(m_along[i].y(), -m_along[i].x());
        }
        m_valid = true;
    }
    bool valid() const { return m_valid; }
    size_t edges() const { return m_along.size(); }
    const QPointF &along(size_t edge) const { return m_along[edge]; }
    const QPointF &across(size_t edge) const { return m_across[edge]; }

    // Corner i walked from edge in to edge out on the side given by sign (1: left of
    // the forward walk; -1: left of the walk backwards): from the end of one edge's
    // side to the start of the next, the bevel; on the corner's inner side through
    // the corner itself, as Qt's stroker goes, which keeps the two edges' overlap
    // inside the area.
    void corner(QPolygonF &out, size_t i, size_t in, size_t next, qreal sign) const
    {
        const QPointF &p = m_points[i];
        out << p + sign * m_across[in];
        if (cross(m_along[in], m_along[next]) < 0)
            out << p;
        out << p + sign * m_across[next];
    }

private:
    const std::vector<QPointF> &m_points;
    std::vector<QPointF> m_along, m_across;
    bool m_valid = false;
};

} // namespace

std::optional<QPolygonF> BevelStroke::of(const QPolygonF &polygon, qreal width, Qt::PenCapStyle cap)
{
    if (!(width > 0) || !std::isfinite(width) || (cap != Qt::SquareCap && cap != Qt::FlatCap))
        return std::nullopt;
    std::vector<QPointF> points;
    const bool closed = distinctPoints(polygon, points);
    const size_t n = points.size();
    if (n < 2)
        return std::nullopt;
    const Walk walk(points, closed, width / 2);
    if (!walk.valid())
        return std::nullopt;
    const size_t edges = walk.edges(), last = edges - 1;
    QPolygonF out;
    out.reserve(int(6 * n + 4));
    if (closed) {
        // Two loops, one a side, turning opposite ways; the step from one to the
        // other and back lies within the pen at the first corner and adds nothing.
        walk.corner(out, 0, last, 0, 1);
        for (size_t i = 1; i < n; ++i)
            walk.corner(out, i, i - 1, i, 1);
        out << out.first();
        const int back = out.size();
        walk.corner(out, 0, 0, last, -1);
        for (size_t i = n - 1; i >= 1; --i)
            walk.corner(out, i, i, i - 1, -1);
        out << out.at(back);
        return out;
    }
    // Square ends reach half the width beyond the end points, flat ones stop there.
    const qreal extend = cap == Qt::SquareCap ? 1 : 0;
    out << points[0] + walk.across(0) - extend * walk.along(0);
    for (size_t i = 1; i + 1 < n; ++i)
        walk.corner(out, i, i - 1, i, 1);
    out << points[n - 1] + walk.across(last) + extend * walk.along(last);
    out << points[n - 1] - walk.across(last) + extend * walk.along(last);
    for (size_t i = n - 2; i >= 1; --i)
        walk.corner(out, i, i, i - 1, -1);
    out << points[0] - walk.across(0) - extend * walk.along(0);
    return out;
}
