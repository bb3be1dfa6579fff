/*
 * Samples a signed distance at the corners of a grid over a box and stores the values as 16-bit
 * multiples of a common step. The exact values are gathered first, because the step depends on the
 * largest of them. The error adds up what the grid and both roundings may cost.
 */
#include "nesting/DepthField.h"

#include <algorithm>
#include <cmath>

namespace nesting {

DepthField::DepthField(const ClipperLib::IntRect &box, int cells, const std::function<double(const ClipperLib::IntPoint &)> &signedDistance,
                       std::pmr::memory_resource *memory)
    : samples(memory)
{
    const double w = double(box.right - box.left), h = double(box.bottom - box.top);
    // No cell is narrower than a unit: a box 10 wide with 64 cells asked for gets 10 columns.
    columns = int(std::max(1.0, std::min(double(cells), w)));
    rows = int(std::max(1.0, std::min(double(cells), h)));
    x0 = double(box.left);
    y0 = double(box.top);
    cellWidth = std::max(1.0, w / double(columns));
    cellHeight = std::max(1.0, h / double(rows));
    std::vector<double> exact(std::size_t(rows + 1) * std::size_t(columns + 1));
    double largest = 0.0;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            // Sampled at the unit nearest the grid's point: half a unit off
            // at most each way.
            const ClipperLib::IntPoint p(ClipperLib::cInt(std::llround(x0 + double(i) * cellWidth)),
                                         ClipperLib::cInt(std::llround(y0 + double(j) * cellHeight)));
            const double v = signedDistance(p);
            exact[std::size_t(j) * std::size_t(columns + 1) + std::size_t(i)] = v;
            largest = std::max(largest, std::fabs(v));
        }
    // Keeps each sample within 32000 either way, inside the 16-bit range: a largest distance of
    // 64000 gives a step of 2.
    step = std::max(1.0, largest / 32000.0);
    samples.resize(exact.size());
    for (std::size_t k = 0; k < exact.size(); ++k)
        samples[k] = std::int16_t(std::lround(exact[k] / step));
    // A cell's diagonal, the samples' rounding to the unit and to the step.
    error = std::hypot(cellWidth, cellHeight) + 1.0 + step;
}

std::size_t DepthField::bytesFor(int cells)
{
    // An upper bound for cells of at least 1, since a small box takes fewer columns or rows.
    return sizeof(DepthField) + std::size_t(cells + 1) * std::size_t(cells + 1) * sizeof(std::int16_t);
}

} // namespace nesting
