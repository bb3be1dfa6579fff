#pragma once

#include <polyclipping/clipper.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace nesting {

// Bottom-left placement on a strip of a given width: each piece goes to the
// best-scoring translation outside the no-fit polygon of every piece placed
// before it and inside the width, picked among those polygons' vertices,
// their crossings of the strip's edges and of each other (where a piece
// touches two neighbours). Exact no-fit polygons are computed
// once per pair of shapes and shared by every thread placing with the same
// placer (per distinct shape and turn: equal pieces share them); convex ones
// are summed again where needed, faster than memory.
class StripPlacer
{
public:
    // Which piece a shape is and by how many quarter turns it is turned from
    // that piece's first turn (its ring turned exactly). The shapes of one
    // piece share their no-fit polygons, turned; so do pairs taken the other
    // way round, reflected. Equal pieces may be given as one piece.
    struct ShapeTurn
    {
        int piece = -1;
        int quarterTurns = 0;
    };

    // Shapes are open rings in engine units about their own origin. Convex
    // shapes take linear-time sums and tests; others exact no-fit polygons
    // (hollows included). Without turns, every shape is a piece of its own.
    // Extents, when given, are the boxes the shapes keep within the strip and
    // measure its used length by (a piece's own outline where the shape is it
    // grown by a clearance); otherwise the shapes' own.
    StripPlacer(std::vector<ClipperLib::Path> shapes, bool convex, ClipperLib::cInt width,
                std::vector<ShapeTurn> turns = {}, const std::vector<ClipperLib::IntRect> &extents = {});
    ~StripPlacer();
    StripPlacer(const StripPlacer &) = delete;
    StripPlacer &operator=(const StripPlacer &) = delete;

    struct Placed
    {
        int shape = -1;
        ClipperLib::IntPoint at;
    };

    // Places the pieces in order, each as the best of its alternative
    // shapes (its turns). False when one fits nowhere. shouldStop is polled
    // often; once it is true, Stopped is thrown.
    struct Stopped
    {
    };
    bool place(const std::vector<std::vector<int>> &choices, std::vector<Placed> &out,
               const std::function<bool()> &shouldStop) const;

    // Places one more piece among those placed (left as they lie), inside
    // the width and the length, as the best of its shapes: the leftmost free
    // place, then the lowest. False when it fits nowhere. shouldStop as for
    // place.
    bool insert(const std::vector<Placed> &placed, const std::vector<int> &shapes, ClipperLib::cInt length, Placed &where,
                const std::function<bool()> &shouldStop) const;

    // Computes the no-fit polygon of a pair now unless it is known (the
    // placer computes them as it needs them; convex ones are not kept); its
    // vertices. Thread-safe.
    std::size_t prepareNoFitPolygon(int stationary, int orbiter) const;

    // How many exact no-fit polygons are kept now (one per pair of pieces
    // and relative turn, however many shapes share it).
    std::size_t storedNoFitPolygons() const;

    // How far the orbiter, its origin at offset from the stationary shape's,
    // must move at least to stop overlapping it: the distance from offset to
    // their no-fit polygon's boundary; 0 on or outside it or within half a
    // unit of it (touching). Thread-safe.
    // exit, when given and the depth is above 0, is set to the least
    // translation of the orbiter that takes it clear (by a unit more, as
    // its end is rounded to the unit).
    // A depth at or beyond cap may be given as cap (searched for no further).
    double penetration(int stationary, int orbiter, ClipperLib::IntPoint offset, ClipperLib::IntPoint *exit = nullptr,
                       double cap = std::numeric_limits<double>::infinity()) const;

    // Whether penetration(a, b, v) is penetration(b, a, -v) to the bit: both
    // search one stored no-fit polygon at one point (pairs of two pieces,
    // or of one piece half a turn apart).
    bool sameDepthEitherWay(int a, int b) const;

    // A cheap estimate of penetration, to rank places by before the exact
    // depth decides: the deepest overlap of the two shapes' inscribed
    // circles (never deeper than the exact depth), at least half a unit
    // where their boxes overlap; 0 only where the boxes are clear, so never
    // where the shapes overlap. Convex pairs: the exact depth. Thread-safe.
    double roughPenetration(int stationary, int orbiter, ClipperLib::IntPoint offset) const;

    // A place of the orbiter, as its origin's offset from the stationary
    // shape's, where it touches the stationary one from outside: the point
    // at the fraction u (0 to 1) of their no-fit polygon's outer boundary,
    // counted by edges, rounded to the unit. Thread-safe.
    ClipperLib::IntPoint contact(int stationary, int orbiter, double u) const;

    // The mean count of edges of the pieces' rings.
    double meanEdges() const;

    // The convex hull of a ring, counter-clockwise, without collinear points.
    static ClipperLib::Path convexHull(const ClipperLib::Path &ring);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nesting
