/*
 * Maps a polygon's points through a matrix and measures their extent in x and y.
 */
#include "nesting/PlacementPolygon.h"

#include <algorithm>

namespace Nubex {
namespace Placement {

PlacementPolygon PlacementPolygon::transform(const Matrix4x4 &m) const
{
    // The copy keeps the area and piece info as they were set; only the points change.
    PlacementPolygon p = *this;
    for (Point3D &v : p.m_points)
        v = m.map(v);
    return p;
}

void PlacementPolygon::boundingBox(double &left, double &right, double &bottom, double &top) const
{
    if (m_points.empty())
        return;
    left = right = m_points.front().x;
    bottom = top = m_points.front().y;
    for (const Point3D &v : m_points) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        // Here bottom is the greatest y and top the least.
        bottom = std::max(bottom, v.y);
        top = std::min(top, v.y);
    }
}

} // namespace Placement
} // namespace Nubex
