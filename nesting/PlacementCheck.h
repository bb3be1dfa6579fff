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

// Placed outlines in engine units; touching is allowed, overlap is not.
PlacementCheckReport checkPlacement(const std::vector<ClipperLib::Path> &placed, ClipperLib::cInt width);

// The pieces of a request placed as the result says.
PlacementCheckReport checkPlacement(const NestingRequest &request, const NestingResult &result);

// A piece's outline placed, in engine units.
ClipperLib::Path placedOutline(const NestPiece &piece, const NestPlacement &placement);

} // namespace nesting
