#pragma once

#include "nesting/NestingRequest.h"

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

// A piece in one of its rotations, turned about the origin in engine units:
// its own outline and the open ring the placer searches with (the outline,
// or for a finely flattened one fewer vertices grown to still hold it).
struct PieceTurn
{
    double angle = 0.0;
    ClipperLib::Path outline;
    ClipperLib::Path searched;
    ClipperLib::Path grown; // the outline grown by the clearance (the outline without one)
};

// The turns of a piece that fit the width; none when it fits in no turn or
// has no usable outline. The searched rings of all turns are the first one
// turned, so quarter turns of them are exact. With a clearance (engine
// units), the searched ring and the grown outline are grown by it, so that
// pieces placed touching keep twice the clearance apart.
std::vector<PieceTurn> pieceTurns(const NestPiece &piece, ClipperLib::cInt width, ClipperLib::cInt clearance = 0);

// The clearance (engine units) that keeps pieces apart when a layout's
// coordinates are written with the given significant digits: none while
// every coordinate is written exactly (on the engine's grid and short
// enough), else above the rounding. Layouts longer than lengthBound (drawing
// units, a third of the material used) may need more.
ClipperLib::cInt writtenClearance(const NestingRequest &request, int digits, double &lengthBound);

// The piece's outline in engine units, open; a self-crossing outline is
// nested by its largest simple part.
ClipperLib::Path contourOf(const NestPiece &piece);

// Turned about the origin, rounded to the nearest engine unit: quarter turns
// of integer outlines stay exact.
ClipperLib::Path turned(const ClipperLib::Path &ring, double angle);

ClipperLib::Path moved(const ClipperLib::Path &ring, ClipperLib::cInt dx, ClipperLib::cInt dy);

ClipperLib::IntRect boundsOf(const ClipperLib::Path &ring);

// The ring of largest area (moved out of rings); empty when there is none.
ClipperLib::Path largestRing(ClipperLib::Paths &rings);

} // namespace nesting
