#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace nesting {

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
    // a band can still be nearer.
    double nearestSquared(const ClipperLib::IntPoint *ring, std::size_t size, const ClipperLib::IntPoint &p, double bound) const;

private:
    std::size_t bandOf(ClipperLib::cInt y) const { return std::size_t((y - minY) / bandHeight); }

    ClipperLib::cInt minY = 0, maxY = -1, bandHeight = 1;
    std::pmr::vector<std::uint32_t> firstEdge; // per band, where its edges start in edges; one more at the end
    std::pmr::vector<std::uint32_t> edges;     // an edge by its first vertex
};

} // namespace nesting
