#pragma once

#include <polyclipping/clipper.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace nesting {

// Bottom-left placement on a strip of a given width: each piece goes to the
// best-scoring translation outside the no-fit polygon of every piece placed
// before it and inside the width, picked among those polygons' vertices and
// their crossings of the strip's edges. No-fit polygons are computed once per
// pair of shapes and shared by every thread placing with the same placer.
class StripPlacer
{
public:
    // Shapes are open rings in engine units about their own origin. Convex
    // shapes take linear-time sums and tests; others Clipper's exact sums
    // (hollows included).
    StripPlacer(std::vector<ClipperLib::Path> shapes, bool convex, ClipperLib::cInt width);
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

    // The convex hull of a ring, counter-clockwise, without collinear points.
    static ClipperLib::Path convexHull(const ClipperLib::Path &ring);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nesting
