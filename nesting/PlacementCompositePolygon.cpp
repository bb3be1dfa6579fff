/*
 * Groups polygons that are to be placed as one piece and gives them a single outline. A lone
 * polygon passes through as it is; several are replaced by the convex hull of all their points,
 * built anew at each request. The hull still reports the sum of the polygons' own areas, not the
 * area it encloses.
 */
#include "nesting/PlacementCompositePolygon.h"

#include <algorithm>
#include <atomic>

namespace Nubex {
namespace Placement {

namespace {

// Atomic, so composites made on several threads still get distinct ids; the first is 1.
std::atomic<int> s_nextId{1};

double cross(const Point3D &o, const Point3D &a, const Point3D &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain.
std::vector<Point3D> convexHull(std::vector<Point3D> p)
{
    std::sort(p.begin(), p.end(), [](const Point3D &a, const Point3D &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3)
        return p;
    std::vector<Point3D> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Only strict left turns stay, so collinear and repeated points drop out.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back along the other side; t keeps it from popping the finished first chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The last point is the first one again.
    h.resize(k - 1);
    return h;
}

} // namespace

PlacementCompositePolygon::PlacementCompositePolygon()
    : m_id(s_nextId++)
{
}

PlacementCompositePolygon::~PlacementCompositePolygon() = default;

void PlacementCompositePolygon::addPolygon(PlacementPolygon *polygon)
{
    if (polygon)
        m_polygons.emplace_back(polygon);
}

PlacementPolygon PlacementCompositePolygon::outline() const
{
    if (m_polygons.empty())
        return {};
    if (m_polygons.size() == 1)
        return *m_polygons.front();
    std::vector<Point3D> all;
    for (const auto &p : m_polygons)
        all.insert(all.end(), p->points().begin(), p->points().end());
    PlacementPolygon hull(convexHull(all));
    hull.setArea(area());
    hull.setPieceInfo(m_polygons.front()->pieceInfo());
    return hull;
}

double PlacementCompositePolygon::area() const
{
    double sum = 0.0;
    for (const auto &p : m_polygons)
        sum += p->area();
    return sum;
}

} // namespace Placement
} // namespace Nubex
