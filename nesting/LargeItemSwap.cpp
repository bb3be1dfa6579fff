/*
 * Gathers once the items of at least the median area, then on each call exchanges the box centres
 * of two of them that differ in kind. The constructor settles whether such a pair exists, and
 * apply needs that answer for its draws to end.
 */
#include "nesting/LargeItemSwap.h"

#include <algorithm>

namespace nesting {

LargeItemSwap::LargeItemSwap(const std::vector<double> &areas, std::vector<int> kinds)
    : kinds(std::move(kinds))
{
    if (areas.empty())
        return;
    std::vector<double> sorted = areas;
    // Areas 1, 2, 3, 4 give sorted[2] = 3, so the items of area 3 and 4 are large.
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (areas[i] >= median)
            large.push_back(i);
    // The parameter of the same name has been moved from, hence this->.
    for (std::size_t i : large)
        mixed = mixed || this->kinds[i] != this->kinds[large.front()];
}

bool LargeItemSwap::apply(std::vector<StripPlacer::Placed> &layout, const std::vector<ClipperLib::IntRect> &extents, SplitMix64 &rng) const
{
    if (!mixed)
        return false;
    const std::size_t a = large[rng() % large.size()];
    // Drawn among the others until one differs: at least one does, and
    // a kind's share of the large items bounds the expected draws.
    std::size_t b = a;
    while (kinds[b] == kinds[a])
        b = large[rng() % large.size()];
    auto centre = [&](std::size_t i) {
        const ClipperLib::IntRect &e = extents[std::size_t(layout[i].shape)];
        return ClipperLib::IntPoint(layout[i].at.X + (e.left + e.right) / 2, layout[i].at.Y + (e.top + e.bottom) / 2);
    };
    // Both centres are taken before either item moves.
    const ClipperLib::IntPoint ca = centre(a), cb = centre(b);
    layout[a].at = {layout[a].at.X + cb.X - ca.X, layout[a].at.Y + cb.Y - ca.Y};
    layout[b].at = {layout[b].at.X + ca.X - cb.X, layout[b].at.Y + ca.Y - cb.Y};
    return true;
}

} // namespace nesting
