#pragma once

#include <polyclipping/clipper.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nesting {

// The exact no-fit polygon of two outlines: where the orbiting outline's
// first vertex may not go around the stationary one, both taken with their
// first vertex at the origin. Outer ring first (clockwise, closed, as
// libnest2d expects), then the hollows the orbiter fits in.
using NoFitPolygon = ClipperLib::Paths;

// Contours are closed (first vertex repeated) and clockwise.
NoFitPolygon computeNoFitPolygon(const ClipperLib::Path &stationary, const ClipperLib::Path &orbiter);

// No-fit polygons per pair of outlines in their rotation, shared by the
// search threads. Outlines are told apart by their shape alone, so a piece
// in one rotation is the same key wherever it lies.
class NoFitPolygonCache
{
public:
    explicit NoFitPolygonCache(std::size_t maxPoints = 40u * 1000u * 1000u);

    // The no-fit polygon of the two closed contours in their actual position
    // (the orbiter's first vertex as reference).
    std::shared_ptr<const NoFitPolygon> get(const ClipperLib::Path &stationary, const ClipperLib::Path &orbiter);

    std::size_t computed() const { return m_computed.load(); }
    std::size_t hits() const { return m_hits.load(); }

    // The cache the calling thread's placer uses; null computes uncached.
    static NoFitPolygonCache *current();
    static void setCurrent(NoFitPolygonCache *cache);

    // Thrown by get() once the calling thread's stop flag is set or its
    // deadline has passed, so that a stop does not wait for a whole piece.
    struct Stopped
    {
    };
    static void setStop(const std::atomic<bool> *flag, std::chrono::steady_clock::time_point deadline);

private:
    struct PathHash
    {
        std::size_t operator()(const ClipperLib::Path &p) const;
    };

    int shapeId(const ClipperLib::Path &relative);

    const std::size_t m_maxPoints;
    std::shared_mutex m_mutex;
    std::unordered_map<ClipperLib::Path, int, PathHash> m_shapes;
    std::map<std::pair<int, int>, std::shared_ptr<const NoFitPolygon>> m_nfps;
    std::size_t m_points = 0;
    std::atomic<std::size_t> m_computed{0};
    std::atomic<std::size_t> m_hits{0};
};

} // namespace nesting
