#pragma once
// A polygon region as CreatePolygonRgn makes it: point test and row spans under
// the alternate (even-odd) or winding fill rule.
#include <cstddef>
#include <utility>
#include <vector>

#include "DrawTypes.h"

namespace drawfilter::platform {

class PolygonRegion {
public:
    struct Vertex {
        double x;
        double y;
    };

    PolygonRegion() = default;
    PolygonRegion(const DevPoint* points, std::size_t count, FillMode mode);
    PolygonRegion(std::vector<Vertex> points, FillMode mode);

    bool empty() const { return m_points.size() < 3; }
    FillMode fillMode() const { return m_mode; }
    // Whether the point lies inside; the polygon closes from its last vertex to its first.
    bool contains(double x, double y) const;
    // Inside intervals [from, to) of the horizontal line at y, left to right.
    std::vector<std::pair<double, double>> rowSpans(double y) const;
    // Integer bounds of the vertices (right and bottom exclusive).
    DevRect bounds() const;

private:
    std::vector<Vertex> m_points;
    FillMode m_mode = FillMode::Alternate;
};

}  // namespace drawfilter::platform
