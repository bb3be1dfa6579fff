#pragma once

#include "nesting/LayoutReinsertion.h"
#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace nesting {

// Shortens a layout and leaves most of it as it lies: the piece reaching
// furthest right (then the two furthest, up to a few) is taken out and put
// back where it fits within the strip the others leave, at the leftmost free
// place. Where all find room, the strip ends where the others do, and the
// next piece furthest right is tried. A layout of many pieces in a bottom-left
// order ends ragged, while holes are left all over it.
class StripEndTrim
{
public:
    using Layout = std::vector<StripPlacer::Placed>;

    // extents: per shape, the box measured along the strip; most: pieces
    // taken out at once, at most.
    StripEndTrim(const LayoutReinsertion &reinsertion, std::vector<ClipperLib::IntRect> extents, std::size_t most);

    // True when the layout is shorter; otherwise it stays as it was. Once
    // shouldStop is true, it ends with what it has (no exception).
    bool trim(Layout &layout, const std::function<bool()> &shouldStop) const;

private:
    const LayoutReinsertion &reinsertion;
    std::vector<ClipperLib::IntRect> extents;
    std::size_t most;
};

} // namespace nesting
