#pragma once

#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace nesting {

// Takes pieces out of a layout and puts them back one by one, the largest
// first, each in its best turn at the leftmost free place among all the
// others within a strip of a given length (exact no-fit polygons). Many
// pieces of different shapes leave holes all over a layout; a piece often
// fits in one of them.
class LayoutReinsertion
{
public:
    using Layout = std::vector<StripPlacer::Placed>;

    // choices: per piece, its shapes (turns); areas: per piece.
    LayoutReinsertion(const StripPlacer &placer, std::vector<std::vector<int>> choices, std::vector<double> areas);

    // Puts the pieces out back within a strip of that length; true, the
    // layout changed, when every one found a place; otherwise the layout
    // stays as it was. shouldStop as for StripPlacer::place (Stopped thrown).
    bool reinsert(Layout &layout, const std::vector<std::size_t> &out, ClipperLib::cInt length,
                  const std::function<bool()> &shouldStop) const;

private:
    const StripPlacer &placer;
    std::vector<std::vector<int>> choices;
    std::vector<double> areas;
};

} // namespace nesting
