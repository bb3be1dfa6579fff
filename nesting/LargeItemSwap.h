#pragma once

#include "nesting/SplitMix64.h"
#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <vector>

namespace nesting {

// Shakes a layout the separator got stuck in: two large items trade places
// (their boxes' centres), each keeping its turn. Only items of different
// kinds trade: equal items swapped would leave the layout as it was, and
// where a few kinds come many times over, most draws would be such.
class LargeItemSwap
{
public:
    // Per item: its area and its kind (equal kinds, equal outlines).
    // Large: of at least the median area.
    LargeItemSwap(const std::vector<double> &areas, std::vector<int> kinds);

    // Swaps two large items of different kinds in the layout; extents are
    // per shape the boxes whose centres trade. False, the layout untouched,
    // when no two large items differ in kind.
    bool apply(std::vector<StripPlacer::Placed> &layout, const std::vector<ClipperLib::IntRect> &extents, SplitMix64 &rng) const;

private:
    std::vector<int> kinds;
    std::vector<std::size_t> large;
    bool mixed = false; // two kinds among the large items
};

} // namespace nesting
