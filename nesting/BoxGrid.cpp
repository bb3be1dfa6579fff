#include "nesting/BoxGrid.h"

#include <algorithm>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntRect;

namespace {

// Enough for any strip the separator meets; a larger area takes larger cells.
constexpr cInt kMostCells = 1 << 16;

} // namespace

BoxGrid::BoxGrid(const IntRect &area, cInt side, std::size_t count)
    : left(area.left)
    , top(area.top)
    , cell(std::max<cInt>(1, side))
    , spans(count)
{
    const cInt w = std::max<cInt>(1, area.right - area.left), h = std::max<cInt>(1, area.bottom - area.top);
    // In floating point: the product of two long sides overflows.
    while ((double(w / cell) + 1.0) * (double(h / cell) + 1.0) > double(kMostCells))
        cell *= 2;
    perCell = 1.0 / double(cell);
    columns = int(w / cell + 1);
    rows = int(h / cell + 1);
    cells.resize(std::size_t(columns) * std::size_t(rows));
}

int BoxGrid::cellOf(cInt v, cInt origin, int count) const
{
    // A product, not a division: it rises with v as well, and boxes that
    // meet share a cell as long as it does.
    if (v <= origin)
        return 0;
    const double c = double(v - origin) * perCell;
    return c >= double(count) ? count - 1 : int(c);
}

BoxGrid::Span BoxGrid::spanOf(const IntRect &box) const
{
    return {cellOf(box.left, left, columns), cellOf(box.top, top, rows), cellOf(box.right, left, columns),
            cellOf(box.bottom, top, rows)};
}

void BoxGrid::place(std::size_t n, const IntRect &box)
{
    const Span was = spans[n], now = spanOf(box);
    if (was.x0 == now.x0 && was.y0 == now.y0 && was.x1 == now.x1 && was.y1 == now.y1)
        return;
    const std::uint32_t id = std::uint32_t(n);
    for (int y = was.y0; y <= was.y1; ++y)
        for (int x = was.x0; x <= was.x1; ++x) {
            std::vector<std::uint32_t> &c = cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
            const auto it = std::find(c.begin(), c.end(), id);
            if (it != c.end()) {
                *it = c.back();
                c.pop_back();
            }
        }
    for (int y = now.y0; y <= now.y1; ++y)
        for (int x = now.x0; x <= now.x1; ++x)
            cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)].push_back(id);
    spans[n] = now;
}

} // namespace nesting
