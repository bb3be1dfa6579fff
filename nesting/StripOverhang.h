#pragma once

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

// How far a piece sticks out of a strip 0 <= x <= length, 0 <= y <= width,
// measured on the box it keeps within the strip: the least translation that
// takes it inside and that translation's length. The separator counts it as
// an overlap with the strip, weighted like a pair's, so that pieces may pass
// through places beyond the strip's end instead of being pushed into their
// neighbours.
class StripOverhang
{
public:
    // extents: per shape, the box kept within the strip.
    StripOverhang(std::vector<ClipperLib::IntRect> extents, ClipperLib::cInt width);

    // The translations that keep the shape within the strip; false when it
    // is longer or wider than the strip (r is then empty).
    bool range(int shape, ClipperLib::cInt length, ClipperLib::IntRect &r) const;

    // The least translation that takes the shape at `at` into the strip,
    // (0, 0) when it is inside. A shape longer or wider than the strip is
    // taken to the strip's start or lower edge.
    ClipperLib::IntPoint exit(int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length) const;

    // The length of that translation, and for a shape that cannot fit, how
    // much of it sticks out even there: 0 exactly when it lies inside.
    double depth(int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length) const;

private:
    ClipperLib::cInt axisExit(ClipperLib::cInt at, ClipperLib::cInt low, ClipperLib::cInt high) const;

    std::vector<ClipperLib::IntRect> extents;
    ClipperLib::cInt width;
};

} // namespace nesting
