/*
 * Keeps a bounded list of layouts sorted by overlap: add inserts in place and drops the last when
 * over capacity, and pick relies on that order to favour the front.
 */
#include "nesting/FailedLayoutPool.h"

#include <algorithm>

namespace nesting {

FailedLayoutPool::FailedLayoutPool(std::size_t capacity)
    : capacity(std::max<std::size_t>(1, capacity))
{
}

bool FailedLayoutPool::add(double overlap, const Layout &layout)
{
    if (std::any_of(kept.begin(), kept.end(), [overlap](const Entry &e) { return e.overlap == overlap; }))
        return false;
    if (kept.size() >= capacity && !(overlap < kept.back().overlap))
        return false;
    const auto at = std::upper_bound(kept.begin(), kept.end(), overlap, [](double o, const Entry &e) { return o < e.overlap; });
    kept.insert(at, {overlap, layout});
    if (kept.size() > capacity)
        kept.pop_back();
    return true;
}

const FailedLayoutPool::Layout &FailedLayoutPool::pick(double u) const
{
    const double w = std::min(std::max(u, 0.0), 1.0);
    // With 8 layouts kept, u = 0.5 gives 0.25 * 8 = index 2; u = 1 gives 8, which the minimum
    // brings back to 7.
    return kept[std::min(kept.size() - 1, std::size_t(w * w * double(kept.size())))].layout;
}

} // namespace nesting
