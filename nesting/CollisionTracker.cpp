/*
 * Keeps a matrix of pair overlaps and a list of overhangs up to date while pieces move one at a
 * time. reset() measures the whole layout and sizes the tables; after that, moved() must follow
 * each change of a piece, with the layout already holding its new place. Pair values are written
 * through set(), which keeps the hit counts and the number of overlapping pairs in step with them.
 */
#include "nesting/CollisionTracker.h"

#include <algorithm>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;

// The placer and the strip are kept by reference and must outlive the tracker.
CollisionTracker::CollisionTracker(const StripPlacer &placer, std::vector<IntRect> shapeBoxes, const StripOverhang &strip)
    : placer(placer)
    , shapeBoxes(std::move(shapeBoxes))
    , strip(strip)
{
}

IntRect CollisionTracker::boxAt(int shape, const IntPoint &at) const
{
    const IntRect &b = shapeBoxes[std::size_t(shape)];
    return {b.left + at.X, b.top + at.Y, b.right + at.X, b.bottom + at.Y};
}

double CollisionTracker::pair(const Layout &layout, std::size_t fixed, int shape, const IntPoint &at) const
{
    const StripPlacer::Placed &f = layout[fixed];
    const IntRect a = boxAt(f.shape, f.at), b = boxAt(shape, at);
    // Boxes that only touch count as clear, which spares the costlier penetration query.
    if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
        return 0.0;
    return placer.penetration(f.shape, shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y));
}

void CollisionTracker::set(std::size_t i, std::size_t j, double overlap)
{
    double &was = pairs[i * count + j];
    // The counts change only when a pair passes between clear and overlapping; going from 5 to 3
    // alters the stored depth alone. i and j must differ, or one piece would be counted twice.
    if ((was > 0.0) != (overlap > 0.0)) {
        const int step = overlap > 0.0 ? 1 : -1;
        hits[i] += step;
        hits[j] += step;
        overlappingPairs = std::size_t(std::ptrdiff_t(overlappingPairs) + step);
    }
    was = overlap;
    pairs[j * count + i] = overlap;
}

void CollisionTracker::reset(const Layout &layout, cInt stripLength)
{
    length = stripLength;
    count = layout.size();
    pairs.assign(count * count, 0.0);
    out.assign(count, 0.0);
    hits.assign(count, 0);
    boxes.resize(count);
    overlappingPairs = overhanging = 0;
    // Cells of about a piece's size: a box meets some four of them.
    std::vector<cInt> sides;
    for (const StripPlacer::Placed &p : layout) {
        const IntRect &b = shapeBoxes[std::size_t(p.shape)];
        sides.push_back(std::max(b.right - b.left, b.bottom - b.top));
    }
    cInt side = 1;
    if (!sides.empty()) {
        // The median, so that one very long piece does not make the cells coarse: sides of 10, 20
        // and 500 give 20.
        std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
        side = sides[sides.size() / 2];
    }
    // Over the strip and the pieces as they lie; a piece that moves beyond
    // is filed at the border.
    IntRect area{0, 0, length, 0};
    for (std::size_t i = 0; i < count; ++i) {
        boxes[i] = boxAt(layout[i].shape, layout[i].at);
        area.left = std::min(area.left, boxes[i].left);
        area.top = std::min(area.top, boxes[i].top);
        area.right = std::max(area.right, boxes[i].right);
        area.bottom = std::max(area.bottom, boxes[i].bottom);
    }
    cells = BoxGrid(area, side, count);
    for (std::size_t i = 0; i < count; ++i) {
        cells.place(i, boxes[i]);
        out[i] = strip.depth(layout[i].shape, layout[i].at, length);
        overhanging += out[i] > 0.0 ? 1 : 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        cells.near(boxes[i], [&](std::size_t j) {
            // Skips the piece itself and measures each pair once, since set() fills both halves of
            // the matrix.
            if (j > i)
                set(i, j, pair(layout, j, layout[i].shape, layout[i].at));
            return true;
        });
}

void CollisionTracker::moved(const Layout &layout, std::size_t i)
{
    const StripPlacer::Placed &p = layout[i];
    boxes[i] = boxAt(p.shape, p.at);
    cells.place(i, boxes[i]);
    const double depth = strip.depth(p.shape, p.at, length);
    overhanging = std::size_t(std::ptrdiff_t(overhanging) + (depth > 0.0) - (out[i] > 0.0));
    out[i] = depth;
    const double *row = pairs.data() + i * count;
    // The old overlaps are zeroed first, because the search below does not visit pieces the box
    // has left behind. Each set() lowers hits[i], so the loop ends once the last old overlap is
    // gone.
    for (std::size_t j = 0; j < count && hits[i] > 0; ++j)
        if (row[j] > 0.0)
            set(i, j, 0.0);
    cells.near(boxes[i], [&](std::size_t j) {
        if (j != i)
            set(i, j, pair(layout, j, p.shape, p.at));
        return true;
    });
}

double CollisionTracker::total() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += out[i];
        if (hits[i] == 0)
            continue;
        // Only the half right of the diagonal is summed, as each overlap is stored twice.
        const double *row = pairs.data() + i * count;
        for (std::size_t j = i + 1; j < count; ++j)
            sum += row[j];
    }
    return sum;
}

} // namespace nesting
