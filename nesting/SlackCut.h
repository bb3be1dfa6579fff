#pragma once

#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

// Shortens a layout by a cut: the pieces whose middle lies right of a split
// move left by the cut. Where to split matters: across a column of pieces
// wedged against each other the shift drives them into one another, across
// a column with gaps it closes them. Of the splits offered, the one whose
// shift leaves the least summed overlap (the exact depths of the pairs the
// split separates) is taken.
class SlackCut
{
public:
    using Layout = std::vector<StripPlacer::Placed>;

    // shapeBoxes: per shape, the box of the ring the placer knows;
    // extents: per shape, the box whose middle decides a piece's side.
    SlackCut(const StripPlacer &placer, std::vector<ClipperLib::IntRect> shapeBoxes, std::vector<ClipperLib::IntRect> extents);

    // The layout with every piece right of split moved left by cut.
    Layout shifted(const Layout &layout, ClipperLib::cInt split, ClipperLib::cInt cut) const;

    // The summed overlap the shift makes between the pieces left of the
    // split and those moved; bound ends the sum early (returned then).
    double overlapMade(const Layout &layout, ClipperLib::cInt split, ClipperLib::cInt cut, double bound) const;

    // Of the splits, the first one making the least overlap.
    ClipperLib::cInt bestSplit(const Layout &layout, const std::vector<ClipperLib::cInt> &splits, ClipperLib::cInt cut) const;

private:
    bool movesAt(const StripPlacer::Placed &p, ClipperLib::cInt split) const;
    ClipperLib::IntRect boxAt(const StripPlacer::Placed &p, ClipperLib::cInt dx) const;

    const StripPlacer &placer;
    std::vector<ClipperLib::IntRect> boxes, extents;
};

} // namespace nesting
