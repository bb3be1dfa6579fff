#pragma once

#include "nesting/BoxGrid.h"
#include "nesting/StripOverhang.h"
#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <vector>

namespace nesting {

// Every pair's overlap and each piece's overhang of a layout in which one
// piece moves at a time: after a move only the moved piece is measured
// again, and only against the pieces whose boxes its box meets (found in a
// grid of the boxes), instead of every pair again. A pair's overlap is the
// least distance one of them must move to clear the other (from their exact
// no-fit polygon); the overhang how far a piece sticks out of the strip.
class CollisionTracker
{
public:
    // Per piece, where it lies: the shape (turn) and its translation.
    using Layout = std::vector<StripPlacer::Placed>;

    // shapeBoxes: per shape, the box of the ring the placer knows.
    CollisionTracker(const StripPlacer &placer, std::vector<ClipperLib::IntRect> shapeBoxes, const StripOverhang &strip);

    // Measures the whole layout within a strip of that length.
    void reset(const Layout &layout, ClipperLib::cInt length);
    // Piece i of the layout has moved or turned.
    void moved(const Layout &layout, std::size_t i);

    // The overlap of piece i with piece j as they lie (0 when clear).
    double pairOverlap(std::size_t i, std::size_t j) const { return pairs[i * count + j]; }
    double overhang(std::size_t i) const { return out[i]; }
    bool colliding(std::size_t i) const { return hits[i] > 0 || out[i] > 0.0; }
    // Whether no pair overlaps and no piece sticks out.
    bool clear() const { return overlappingPairs == 0 && overhanging == 0; }
    // The sum of every pair's overlap and every piece's overhang.
    double total() const;

    // The overlap of a piece of the given shape at `at` with the fixed piece
    // as it lies in the layout.
    double pair(const Layout &layout, std::size_t fixed, int shape, const ClipperLib::IntPoint &at) const;
    // The box of a shape at `at`, and of piece i where it lies.
    ClipperLib::IntRect boxAt(int shape, const ClipperLib::IntPoint &at) const;
    const ClipperLib::IntRect &box(std::size_t i) const { return boxes[i]; }
    // The pieces by their boxes, to find those a box meets.
    const BoxGrid &grid() const { return cells; }

private:
    void set(std::size_t i, std::size_t j, double overlap);

    const StripPlacer &placer;
    std::vector<ClipperLib::IntRect> shapeBoxes;
    const StripOverhang &strip;
    ClipperLib::cInt length = 0;
    std::size_t count = 0;
    std::vector<double> pairs; // count x count, both ways
    std::vector<double> out; // per piece
    std::vector<int> hits; // per piece, the pieces it overlaps
    std::vector<ClipperLib::IntRect> boxes; // per piece, where it lies
    std::size_t overlappingPairs = 0, overhanging = 0;
    BoxGrid cells;
};

} // namespace nesting
