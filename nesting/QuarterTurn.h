#pragma once

#include <polyclipping/clipper.hpp>

namespace nesting {

// A point turned about the origin by quarter turns (counter-clockwise as
// Clipper's y axis runs): exact.
inline ClipperLib::IntPoint quarterTurned(const ClipperLib::IntPoint &v, int quarters)
{
    switch (quarters & 3) {
    case 1: return ClipperLib::IntPoint(-v.Y, v.X);
    case 2: return ClipperLib::IntPoint(-v.X, -v.Y);
    case 3: return ClipperLib::IntPoint(v.Y, -v.X);
    default: return v;
    }
}

} // namespace nesting
