#pragma once

#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace nesting {

// Shortens a layout by a cut: some of its pieces move left by the cut, the
// others stay. Which move matters: across a column of pieces wedged against
// each other the shift drives them into one another, where the column has
// gaps it closes them. The overlap a choice makes is what the separator then
// has to clear: the depths of the pairs of a staying piece and a moved one,
// and how far pieces end up out of the strip (a moved one past its start, a
// staying one past its new end).
class SlackCut
{
public:
    using Layout = std::vector<StripPlacer::Placed>;
    // Per piece, whether it moves.
    using Moves = std::vector<char>;

    // shapeBoxes: per shape, the box of the ring the placer knows;
    // extents: per shape, the box kept within the strip.
    SlackCut(const StripPlacer &placer, std::vector<ClipperLib::IntRect> shapeBoxes, std::vector<ClipperLib::IntRect> extents);

    // The layout with the pieces that move moved left by cut.
    Layout shifted(const Layout &layout, const Moves &moves, ClipperLib::cInt cut) const;

    // The summed overlap of moving those pieces by cut, in a strip then as
    // long as length; bound ends the sum early (returned then).
    double overlapMade(const Layout &layout, const Moves &moves, ClipperLib::cInt cut, ClipperLib::cInt length,
                       double bound) const;

    // The pieces to move that make the least overlap of all choices: a
    // minimum cut of the graph whose edges are those depths (a seam through
    // the layout's gaps, crossing only where it must). A salt other than 0
    // scales each pair's depth by a random 1-1.5 first: another cut of
    // about as little overlap.
    Moves leastOverlapping(const Layout &layout, ClipperLib::cInt cut, ClipperLib::cInt length, std::uint64_t salt = 0) const;

private:
    ClipperLib::IntRect boxAt(const StripPlacer::Placed &p, ClipperLib::cInt dx) const;
    // How far the piece sticks out of the strip's start or its end.
    ClipperLib::cInt beforeStart(const StripPlacer::Placed &p, ClipperLib::cInt dx) const;
    ClipperLib::cInt pastEnd(const StripPlacer::Placed &p, ClipperLib::cInt length) const;
    // Every pair of a piece staying and one moving whose boxes then meet.
    template <typename Visit>
    void meeting(const Layout &layout, ClipperLib::cInt cut, const Visit &visit) const;

    const StripPlacer &placer;
    std::vector<ClipperLib::IntRect> boxes, extents;
};

} // namespace nesting
