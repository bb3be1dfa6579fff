#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <vector>

namespace nesting {

// A signed distance (positive inside a region, negative outside) sampled on
// a grid of cells over a box and interpolated between the samples. The true
// value lies within slack() of what at() gives: it changes by no more than
// the distance moved, and the samples weighed lie within a cell's diagonal
// of the point. So a depth test ends without the exact search where a point
// is surely outside, or surely deeper than it asks about.
class DepthField
{
public:
    // Samples signedDistance at (cells + 1)^2 points of the box (fewer
    // across a side shorter than cells units).
    DepthField(const ClipperLib::IntRect &box, int cells, const std::function<double(const ClipperLib::IntPoint &)> &signedDistance,
               std::pmr::memory_resource *memory = std::pmr::get_default_resource());

    // p within the box (clamped to it otherwise).
    double at(const ClipperLib::IntPoint &p) const
    {
        double fx = (double(p.X) - x0) / cellWidth, fy = (double(p.Y) - y0) / cellHeight;
        fx = fx < 0.0 ? 0.0 : (fx > double(columns) ? double(columns) : fx);
        fy = fy < 0.0 ? 0.0 : (fy > double(rows) ? double(rows) : fy);
        const int i = fx >= double(columns) ? columns - 1 : int(fx), j = fy >= double(rows) ? rows - 1 : int(fy);
        const double u = fx - double(i), v = fy - double(j);
        const std::int16_t *a = samples.data() + std::size_t(j) * std::size_t(columns + 1) + std::size_t(i), *b = a + columns + 1;
        return step * ((1.0 - v) * ((1.0 - u) * double(a[0]) + u * double(a[1])) + v * ((1.0 - u) * double(b[0]) + u * double(b[1])));
    }
    double slack() const { return error; }

    // The memory a field of that many cells takes.
    static std::size_t bytesFor(int cells);

private:
    double x0 = 0.0, y0 = 0.0, cellWidth = 1.0, cellHeight = 1.0, error = 0.0;
    double step = 1.0; // of the samples' values
    int columns = 1, rows = 1;
    // (rows + 1) x (columns + 1), row by row, in steps: small, so that
    // many fields stay in the caches.
    std::pmr::vector<std::int16_t> samples;
};

} // namespace nesting
