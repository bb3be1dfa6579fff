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

ClipperLib::Path overlapGuard(const ClipperLib::Path &outline)
{
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outline, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths shrunk;
    offset.Execute(shrunk, -1.0);
    ClipperLib::Path guard;
    double largest = 0.0;
    for (ClipperLib::Path &p : shrunk) {
        const double a = std::fabs(ClipperLib::Area(p));
        if (a > largest) {
            largest = a;
            guard = std::move(p);
        }
    }
    // A piece thinner than two units is guarded by itself.
    return guard.size() < 3 ? outline : guard;
}

PlacementCheckReport checkPlacement(const std::vector<PlacedOutline> &placed, ClipperLib::cInt width)
{
    PlacementCheckReport report;
    std::vector<Bounds> bounds(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].outline.size() < 3 || placed[i].guard.size() < 3) {
            ++report.unplaced;
            bounds[i] = {0, 0, -1, -1};
            continue;
        }
        bounds[i] = boundsOf(placed[i].outline);
        if (bounds[i].minX < 0 || bounds[i].minY < 0 || bounds[i].maxY > width)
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
            c.AddPath(placed[order[i]].guard, ClipperLib::ptSubject, true);
            c.AddPath(placed[order[j]].outline, ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            double area = 0.0;
            for (const ClipperLib::Path &p : common)
                area += std::fabs(ClipperLib::Area(p));
            if (area > 0.0)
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
    std::vector<PlacedOutline> placed;
    placed.reserve(request.pieces.size());
    for (const NestPiece &piece : request.pieces) {
        const auto it = result.placements.find(piece.id);
        const ClipperLib::Path outline = it == result.placements.end() ? ClipperLib::Path() : placedOutline(piece, it->second);
        placed.push_back({outline, outline.empty() ? outline : overlapGuard(outline)});
    }
    return checkPlacement(placed, toEngineUnits(request.width));
}

} // namespace nesting
