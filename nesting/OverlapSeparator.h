#pragma once

#include "nesting/CollisionTracker.h"
#include "nesting/SplitMix64.h"
#include "nesting/StripOverhang.h"
#include "nesting/StripPlacer.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace nesting {

// Moves overlapping pieces apart within a strip of a fixed length. A pair's
// overlap is the least distance one of them must move to clear the other
// (exact, from their no-fit polygon), weighted per pair; a pair that keeps
// colliding weighs more each round, so that the search leaves the places
// where the same pieces keep meeting. A piece moves to the place and turn of
// least weighted overlap among random places in the strip, places touching
// another piece and places near it, then by steps that shrink, and by the
// least translations that take it out of a neighbour (to touching it
// exactly). Where the pieces have many edges, the samples are ranked by the
// pieces' inscribed circles first and only the best few measured exactly,
// and a separation that ends overlapping by slivers is pushed apart.
// There too, a piece still overlapping after its move trades places with a
// piece of about its size when that weighs less for the two.
// A piece may stick out of the strip
// (shortened under it): that counts as an overlap with the strip, weighted
// per piece as pairs are, instead of the piece being pushed into its
// neighbours at once.
class OverlapSeparator
{
public:
    // Per piece, where it lies: the shape (turn) and its translation.
    using Layout = std::vector<StripPlacer::Placed>;

    // choices: per piece, its shapes. shapeBoxes: per shape, the box of the
    // ring the placer knows; extents: per shape, the box kept within the strip.
    OverlapSeparator(const StripPlacer &placer, std::vector<std::vector<int>> choices, std::vector<ClipperLib::IntRect> shapeBoxes,
                     std::vector<ClipperLib::IntRect> extents, ClipperLib::cInt width, unsigned seed);
    OverlapSeparator(const OverlapSeparator &) = delete;
    OverlapSeparator &operator=(const OverlapSeparator &) = delete;

    // The sum of every pair's overlap, unweighted: 0 when none overlaps.
    double overlap(const Layout &layout) const;

    // The sum of how far each piece sticks out of a strip of that length
    // (and the width): 0 when all lie inside.
    double overhang(const Layout &layout, ClipperLib::cInt length) const;

    // Moves pieces for at most the given rounds until none overlaps another
    // or sticks out of the strip; true then. Otherwise the layout is the
    // least overlapping one met. shouldStop is polled before every move.
    bool separate(Layout &layout, ClipperLib::cInt length, int rounds, const std::function<bool()> &shouldStop);

    // Where the right end of the rightmost piece lies.
    ClipperLib::cInt usedLength(const Layout &layout) const { return usedLength(layout, extents); }
    // The same for pieces of the given extents.
    static ClipperLib::cInt usedLength(const Layout &layout, const std::vector<ClipperLib::IntRect> &extents);

    // Pieces moved since the separator was made.
    std::uint64_t moves() const { return moveCount; }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    // The weighted overlap of piece i as given with all others (but the
    // partner, when given: it moves too) and the strip; stops adding once it
    // reaches bound.
    double loss(const Layout &layout, std::size_t i, int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length,
                double bound, std::size_t partner = kNone) const;
    // loss() of piece i where it lies, with no bound: the tracker's
    // overlaps summed where they are the depths loss() would search again.
    double lossInPlace(const Layout &layout, std::size_t i) const;
    // The same from the placer's rough depths: cheap, to rank the samples
    // of a move by before the best few are measured exactly.
    double roughLoss(const Layout &layout, std::size_t i, int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length,
                     double bound) const;
    template <typename Depth>
    double weighed(const Layout &layout, std::size_t i, int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length,
                   double bound, std::size_t partner, const Depth &depth) const;
    void move(Layout &layout, std::size_t i, ClipperLib::cInt length);
    // Piece i trades places with a random piece of about its size, each in
    // its best turn there, when that weighs less for the two: a piece wedged
    // in its row leaves it, which moves of one piece seldom manage. The
    // other piece then, or kNone.
    std::size_t tradePlaces(Layout &layout, std::size_t i, ClipperLib::cInt length);
    // Where piece i would go in the place of the piece whose box centre is
    // at centre, in its best turn there, the partner left out; its loss,
    // or bound when every turn there weighs that or more (out untouched).
    double placedAt(const Layout &layout, std::size_t i, const ClipperLib::IntPoint &centre, ClipperLib::cInt length,
                    std::size_t partner, double bound, StripPlacer::Placed &out) const;
    ClipperLib::IntPoint centreOf(const StripPlacer::Placed &p) const;
    // Every overlapping piece moved out of all it overlaps at once, round
    // after round, the tracker following: true once none overlaps.
    // shouldStop is polled every round.
    bool pushApart(Layout &layout, ClipperLib::cInt length, const std::function<bool()> &shouldStop);
    // Per piece that piece i, as given, overlaps, and for the strip when it
    // sticks out: the least translation of piece i that clears it.
    void exitsOf(const Layout &layout, std::size_t i, int shape, const ClipperLib::IntPoint &at, ClipperLib::cInt length,
                 std::vector<ClipperLib::IntPoint> &out) const;

    const StripPlacer &placer;
    std::vector<std::vector<int>> choices;
    std::vector<ClipperLib::IntRect> boxes, extents;
    StripOverhang strip;
    SplitMix64 rng;
    std::vector<float> weights; // per pair of pieces, n x n
    std::vector<float> stripWeights; // per piece, against the strip
    // A move's samples: where, and their rough loss.
    struct Sample
    {
        double rough;
        int shape;
        ClipperLib::IntPoint at;
    };
    std::vector<Sample> samples;
    // A move's samples far from the piece as drawn: where, or beside which
    // piece (touching it at that fraction of its polygon).
    struct Draw
    {
        int shape = 0;
        ClipperLib::IntRect range{};
        std::size_t touching = 0;
        double along = 0.0;
        ClipperLib::IntPoint at;
    };
    std::vector<Draw> draws;
    // The layout being separated: its overlaps kept up to date move by move.
    CollisionTracker tracker;
    std::uint64_t moveCount = 0;
    double sliver = 0.0; // an overlap left that pushing apart may clear
    bool manyEdged = false; // samples ranked by rough loss first, slivers pushed apart
    // Per piece, the pieces of about its size (by their least box) it may
    // trade places with.
    std::vector<std::vector<std::size_t>> peers;
};

} // namespace nesting
