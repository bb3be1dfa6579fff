#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace nesting {

// The smaller of best and the squared distance from (px, py) to the edge
// from a to c; an edge whose box is already farther ends at once.
inline double nearerSquared(const ClipperLib::IntPoint &a, const ClipperLib::IntPoint &c, double px, double py, double best)
{
    const double ax = double(a.X), ay = double(a.Y), cx = double(c.X), cy = double(c.Y);
    const double bx = std::max({std::min(ax, cx) - px, px - std::max(ax, cx), 0.0});
    const double by = std::max({std::min(ay, cy) - py, py - std::max(ay, cy), 0.0});
    if (bx * bx + by * by >= best)
        return best;
    const double dx = cx - ax, dy = cy - ay;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    u = std::min(1.0, std::max(0.0, u));
    const double ex = ax + u * dx - px, ey = ay + u * dy - py;
    return std::min(best, ex * ex + ey * ey);
}

// A ring's edges sorted into horizontal bands, so that a point-in-ring test
// looks only at the few edges level with the point instead of all of them.
// The answer is ClipperLib::PointInPolygon's, to the bit: 1 inside, 0
// outside, -1 on the boundary (each edge is judged as Clipper judges it, and
// an edge not level with the point never changes Clipper's answer).
class RingBands
{
public:
    RingBands() = default;
    explicit RingBands(const ClipperLib::Path &ring)
        : RingBands(ring.data(), ring.size())
    {
    }
    // The bands' memory from the given resource (the placer keeps thousands).
    RingBands(const ClipperLib::IntPoint *ring, std::size_t size,
              std::pmr::memory_resource *memory = std::pmr::get_default_resource());

    // ring is the one the bands were made of.
    int pointIn(const ClipperLib::Path &ring, const ClipperLib::IntPoint &p) const { return pointIn(ring.data(), ring.size(), p); }
    int pointIn(const ClipperLib::IntPoint *ring, std::size_t size, const ClipperLib::IntPoint &p) const;

    // The squared distance from p to the ring's nearest edge when below
    // bound, else bound: the bands level with p first, then outwards while
    // a band can still be nearer. nearestEdge, when given, is set to that
    // edge (by its first vertex) when one is nearer than bound.
    double nearestSquared(const ClipperLib::IntPoint *ring, std::size_t size, const ClipperLib::IntPoint &p, double bound,
                          std::size_t *nearestEdge = nullptr) const;

private:
    std::size_t bandOf(ClipperLib::cInt y) const { return std::size_t((y - minY) / bandHeight); }

    ClipperLib::cInt minY = 0, maxY = -1, bandHeight = 1;
    std::pmr::vector<std::uint32_t> firstEdge; // per band, where its edges start in edges; one more at the end
    std::pmr::vector<std::uint32_t> edges;     // an edge by its first vertex
};

} // namespace nesting
