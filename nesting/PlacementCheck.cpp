#include "nesting/PlacementCheck.h"

#include "nesting/NestingUnits.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nesting {

namespace {

struct Bounds
{
    ClipperLib::cInt minX, minY, maxX, maxY;
};

Bounds boundsOf(const ClipperLib::Path &p)
{
    Bounds b{p.front().X, p.front().Y, p.front().X, p.front().Y};
    for (const ClipperLib::IntPoint &v : p) {
        b.minX = std::min(b.minX, v.X);
        b.maxX = std::max(b.maxX, v.X);
        b.minY = std::min(b.minY, v.Y);
        b.maxY = std::max(b.maxY, v.Y);
    }
    return b;
}

} // namespace

PlacementCheckReport checkPlacement(const std::vector<ClipperLib::Path> &placed, ClipperLib::cInt width)
{
    PlacementCheckReport report;
    std::vector<Bounds> bounds(placed.size());
    std::vector<double> areas(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].size() < 3) {
            ++report.unplaced;
            bounds[i] = {0, 0, -1, -1};
            continue;
        }
        bounds[i] = boundsOf(placed[i]);
        areas[i] = std::fabs(ClipperLib::Area(placed[i]));
        // One engine unit of slack for the rounding of rotated vertices.
        if (bounds[i].minX < -1 || bounds[i].minY < -1 || bounds[i].maxY > width + 1)
            ++report.outside;
    }
    std::vector<std::size_t> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bounds[a].minX < bounds[b].minX; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Bounds &a = bounds[order[i]];
        if (a.maxX < a.minX)
            continue;
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const Bounds &b = bounds[order[j]];
            if (b.minX >= a.maxX)
                break;
            if (b.maxX < b.minX || b.minY >= a.maxY || a.minY >= b.maxY)
                continue;
            ClipperLib::Clipper c;
            c.AddPath(placed[order[i]], ClipperLib::ptSubject, true);
            c.AddPath(placed[order[j]], ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            double area = 0.0;
            for (const ClipperLib::Path &p : common)
                area += std::fabs(ClipperLib::Area(p));
            // Touching outlines meet in slivers of rounding width only.
            const double tolerance = 1e-7 * std::min(areas[order[i]], areas[order[j]]);
            if (area > tolerance)
                ++report.overlappingPairs;
        }
    }
    return report;
}

ClipperLib::Path placedOutline(const NestPiece &piece, const NestPlacement &placement)
{
    const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
    ClipperLib::Path path;
    path.reserve(piece.outline.size());
    for (const NestPoint &p : piece.outline)
        path.emplace_back(toEngineUnits(p.x * c - p.y * s + placement.x), toEngineUnits(p.x * s + p.y * c + placement.y));
    return path;
}

PlacementCheckReport checkPlacement(const NestingRequest &request, const NestingResult &result)
{
    std::vector<ClipperLib::Path> placed;
    placed.reserve(request.pieces.size());
    for (const NestPiece &piece : request.pieces) {
        const auto it = result.placements.find(piece.id);
        placed.push_back(it == result.placements.end() ? ClipperLib::Path() : placedOutline(piece, it->second));
    }
    return checkPlacement(placed, toEngineUnits(request.width));
}

} // namespace nesting
