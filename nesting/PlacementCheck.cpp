/*
 * Verifies a nesting result independently of the search, counting pieces that are unplaced,
 * outside the width or overlapping. Outlines are rebuilt from the request and each placement, then
 * compared pairwise in engine units. One outline of a pair is replaced by its slightly shrunk
 * guard, so that pieces which merely touch are not reported.
 */
#include "nesting/PlacementCheck.h"

#include "nesting/NestingUnits.h"
#include "nesting/ShapeTurns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nesting {

ClipperLib::Path overlapGuard(const ClipperLib::Path &outline)
{
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outline, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths shrunk;
    offset.Execute(shrunk, -1.0);
    const ClipperLib::Path guard = largestRing(shrunk);
    // A piece thinner than two units is guarded by itself.
    return guard.size() < 3 ? outline : guard;
}

// Sweeps along the strip: with the boxes sorted by left edge, each piece is compared only with
// those starting before its right end.
PlacementCheckReport checkPlacement(const std::vector<PlacedOutline> &placed, ClipperLib::cInt width, ClipperLib::cInt edgeAllowance)
{
    PlacementCheckReport report;
    std::vector<ClipperLib::IntRect> bounds(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].outline.size() < 3 || placed[i].guard.size() < 3) {
            ++report.unplaced;
            // With right below left, this box is skipped by both loops below, so an unplaced piece
            // is never counted as overlapping too.
            bounds[i] = {0, 0, -1, -1}; // left, top, right, bottom: empty
            continue;
        }
        bounds[i] = boundsOf(placed[i].outline);
        // The right end is not tested, as the strip is as long as it needs to be. With width 1000
        // and an allowance of 2, a bottom of 1002 passes and 1003 counts as outside.
        if (bounds[i].left < -edgeAllowance || bounds[i].top < -edgeAllowance || bounds[i].bottom > width + edgeAllowance)
            ++report.outside;
    }
    std::vector<std::size_t> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bounds[a].left < bounds[b].left; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ClipperLib::IntRect &a = bounds[order[i]];
        if (a.right < a.left)
            continue;
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const ClipperLib::IntRect &b = bounds[order[j]];
            // Later pieces start no further left, so none of them can reach this one either. Boxes
            // that only share an edge do not overlap.
            if (b.left >= a.right)
                break;
            if (b.right < b.left || b.top >= a.bottom || a.top >= b.bottom)
                continue;
            ClipperLib::Clipper c;
            // Only one side is shrunk, which keeps the tolerance at about one unit instead of two.
            c.AddPath(placed[order[i]].guard, ClipperLib::ptSubject, true);
            c.AddPath(placed[order[j]].outline, ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            double area = 0.0;
            // The sign of a ring's area depends on its direction; without the absolute value,
            // rings could cancel out.
            for (const ClipperLib::Path &p : common)
                area += std::fabs(ClipperLib::Area(p));
            if (area > 0.0)
                ++report.overlappingPairs;
        }
    }
    return report;
}

// Turns the point about the origin, then shifts it, and converts to engine units last, so the turn
// is computed in full precision.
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
        // A piece without a placement gets an empty outline, which the check counts as unplaced.
        const ClipperLib::Path outline = it == result.placements.end() ? ClipperLib::Path() : placedOutline(piece, it->second);
        placed.push_back({outline, outline.empty() ? outline : overlapGuard(outline)});
    }
    return checkPlacement(placed, toEngineUnits(request.width));
}

} // namespace nesting
