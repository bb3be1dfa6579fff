#pragma once

#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace nesting {

// Ends a separation that came close: the pieces still overlapping (the
// smaller of each overlapping pair) and those sticking out of the strip are
// taken out and put back one by one, the largest first, each in its best
// turn at the leftmost free place among all the others within the strip
// (exact no-fit polygons). Many pieces of different shapes leave holes
// all over a layout; a piece the separator could not free where it lay
// often fits in one of them.
class OverlapRepair
{
public:
    using Layout = std::vector<StripPlacer::Placed>;
    using Pair = std::pair<std::size_t, std::size_t>;

    // choices: per piece, its shapes (turns); areas: per piece.
    OverlapRepair(const StripPlacer &placer, std::vector<std::vector<int>> choices, std::vector<double> areas);

    // The pieces to take out: the smaller of each pair (the later one of
    // equal pieces) and every piece sticking out, each once, largest first.
    std::vector<std::size_t> takenOut(const std::vector<Pair> &overlapping, const std::vector<std::size_t> &outside) const;

    // Puts the pieces back within a strip of that length, the largest
    // first; true, the layout
    // changed, when every one found a place; otherwise the layout stays as
    // it was. shouldStop as for StripPlacer::place.
    bool repair(Layout &layout, const std::vector<std::size_t> &out, ClipperLib::cInt length,
                const std::function<bool()> &shouldStop) const;

private:
    const StripPlacer &placer;
    std::vector<std::vector<int>> choices;
    std::vector<double> areas;
};

} // namespace nesting
