#pragma once

#include "nesting/NestingRequest.h"
#include "nesting/NestingResult.h"

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

struct PlacementCheckReport
{
    int overlappingPairs = 0;
    int outside = 0;  // pieces not wholly on the material
    int unplaced = 0;

    bool sound() const { return overlappingPairs == 0 && outside == 0 && unplaced == 0; }
};

// One placed piece in engine units: its outline and its guard (below),
// moved alike. Empty: not placed.
struct PlacedOutline
{
    ClipperLib::Path outline;
    ClipperLib::Path guard;
};

// The outline shrunk by one engine unit. Two pieces overlap when one's guard
// and the other's outline share an area: an overlap no deeper than one unit
// (a nanometre for a millimetre) is touching, since the placer rounds
// positions on slanted no-fit polygon edges by up to that much.
ClipperLib::Path overlapGuard(const ClipperLib::Path &outline);

// Every piece placed, inside 0 <= y <= width and x >= 0, none overlapping.
// Outlines grown by a clearance may reach past the material by the allowance.
PlacementCheckReport checkPlacement(const std::vector<PlacedOutline> &placed, ClipperLib::cInt width,
                                    ClipperLib::cInt edgeAllowance = 0);

// The pieces of a request placed as the result says.
PlacementCheckReport checkPlacement(const NestingRequest &request, const NestingResult &result);

// A piece's outline placed, in engine units.
ClipperLib::Path placedOutline(const NestPiece &piece, const NestPlacement &placement);

} // namespace nesting
