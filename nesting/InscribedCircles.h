#pragma once

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

// A few circles inside a piece, the largest first, each as far from the
// piece's edges and from the circles before it as it can be: together they
// cover most of the piece. Where two pieces' circles overlap, one piece must
// move at least that much to clear the other, so the circles bound a pair's
// overlap from below at the cost of a few distances, without the pair's
// no-fit polygon.
class InscribedCircles
{
public:
    struct Circle
    {
        ClipperLib::IntPoint centre;
        double radius = 0.0;
    };

    InscribedCircles() = default;
    // At most count circles of the ring (open, either orientation), none
    // with a radius under smallest; their centres are sought on a grid of
    // about grid x grid points over the ring's box.
    InscribedCircles(const ClipperLib::Path &ring, int count, double smallest, int grid = 48);

    // The same circles with the ring turned about its origin by quarter
    // turns (counter-clockwise as Clipper's y axis runs).
    InscribedCircles turned(int quarters) const;

    // How far the other piece, its origin at offset from this one's, must
    // move at least to clear this one as far as the circles show: the
    // deepest overlap of two circles; 0 where none overlap.
    double overlapDepth(const InscribedCircles &other, const ClipperLib::IntPoint &offset) const;

    const std::vector<Circle> &circles() const { return list; }

private:
    std::vector<Circle> list;
    // The box the circles cover (empty without circles).
    ClipperLib::cInt left = 0, top = 0, right = -1, bottom = -1;
    void cover();
};

} // namespace nesting
