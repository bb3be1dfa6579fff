/*
 * Holds a polygon's vertices and answers which parts of a horizontal line lie inside it.
 * rowSpans() does the geometry: it collects the edge crossings at y, sorts them by x and walks
 * them under the fill rule. contains() is a search through those spans, so testing many points of
 * one row is cheaper with a single rowSpans() call.
 */
#include "PolygonRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "NumberCast.h"

namespace drawfilter::platform {

PolygonRegion::PolygonRegion(const DevPoint* points, std::size_t count, FillMode mode)
    : m_mode(mode)
{
    if (!points)
        return;
    m_points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        m_points.push_back({double(points[i].x), double(points[i].y)});
}

PolygonRegion::PolygonRegion(std::vector<Vertex> points, FillMode mode)
    : m_points(std::move(points)), m_mode(mode)
{
}

std::vector<std::pair<double, double>> PolygonRegion::rowSpans(double y) const
{
    std::vector<std::pair<double, double>> spans;
    if (empty())
        return spans;
    // Crossings with their edge direction; an edge covers [min y, max y).
    std::vector<std::pair<double, int>> xs;
    const std::size_t n = m_points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& a = m_points[i];
        const Vertex& b = m_points[(i + 1) % n];
        // Horizontal edges have no crossing point, and the slope below would divide by zero.
        if (a.y == b.y)
            continue;
        const bool up = a.y < b.y;
        const double y0 = up ? a.y : b.y;
        const double y1 = up ? b.y : a.y;
        // With the lower end included and the upper one excluded, a vertex where the outline
        // passes on through the line counts once, not twice.
        if (y < y0 || y >= y1)
            continue;
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        xs.push_back({x, up ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    int winding = 0;
    int crossings = 0;
    double start = 0;
    // Crossings at 0, 2, 8 and 10 with directions 1, 1, -1, -1 give [0, 2) and [8, 10) under
    // Alternate, but [0, 10) under Winding, where the sum runs 1, 2, 1, 0.
    for (const auto& [x, dir] : xs) {
        const bool wasInside = m_mode == FillMode::Alternate ? (crossings & 1) : winding != 0;
        winding += dir;
        ++crossings;
        const bool isInside = m_mode == FillMode::Alternate ? (crossings & 1) : winding != 0;
        if (!wasInside && isInside)
            start = x;
        else if (wasInside && !isInside && x > start)
            spans.push_back({start, x});
    }
    return spans;
}

bool PolygonRegion::contains(double x, double y) const
{
    for (const auto& [from, to] : rowSpans(y))
        if (x >= from && x < to)
            return true;
    return false;
}

DevRect PolygonRegion::bounds() const
{
    if (m_points.empty())
        return {};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const Vertex& v : m_points) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    auto clampI = [](double v) {
        return ClampedCast<int32_t>(v);
    };
    // Rounding outwards keeps partly covered pixels in the box: x from 2.3 to 7.1 becomes 2 to 8.
    return DevRect{clampI(std::floor(minX)), clampI(std::floor(minY)), clampI(std::ceil(maxX)),
                   clampI(std::ceil(maxY))};
}

}  // namespace drawfilter::platform
