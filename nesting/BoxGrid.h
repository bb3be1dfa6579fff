#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace nesting {

// Numbered boxes filed in a grid of equal cells over an area, so that a
// query meets only the boxes filed in the cells it covers instead of every
// box. Boxes beyond the area are filed in its border cells.
class BoxGrid
{
public:
    BoxGrid() = default;
    // cell: the cells' side, at least a unit; count: how many boxes may be filed.
    BoxGrid(const ClipperLib::IntRect &area, ClipperLib::cInt cell, std::size_t count);

    // Files box number n anew (taken out of the cells of the old).
    void place(std::size_t n, const ClipperLib::IntRect &box);

    // Calls visit(n) once for each box filed in a cell the query
    // covers (every box that meets it, and some that only lie
    // near it) until visit returns false.
    template<typename Visit>
    void near(const ClipperLib::IntRect &box, Visit &&visit) const
    {
        const Span q = spanOf(box);
        for (int y = q.y0; y <= q.y1; ++y)
            for (int x = q.x0; x <= q.x1; ++x)
                for (std::uint32_t n : cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)]) {
                    // Visited in the first cell both spans share only.
                    const Span &p = spans[n];
                    if (x == (p.x0 > q.x0 ? p.x0 : q.x0) && y == (p.y0 > q.y0 ? p.y0 : q.y0) && !visit(std::size_t(n)))
                        return;
                }
    }

private:
    struct Span
    {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // cells, inclusive; empty when not filed
    };
    Span spanOf(const ClipperLib::IntRect &box) const;
    int cellOf(ClipperLib::cInt v, ClipperLib::cInt origin, int count) const;

    ClipperLib::cInt left = 0, top = 0, cell = 1;
    double perCell = 1.0;
    int columns = 0, rows = 0;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<Span> spans; // per box, the cells it is filed in
};

} // namespace nesting
