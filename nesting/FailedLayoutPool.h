#pragma once

#include "nesting/StripPlacer.h"

#include <cstddef>
#include <vector>

namespace nesting {

// The least overlapping layouts a shortening thread failed to separate at
// one strip length: where its next attempts start from. Two layouts of equal
// overlap are taken for one (a separation that ended where another did), and
// the less overlapping layouts are picked likelier.
class FailedLayoutPool
{
public:
    using Layout = std::vector<StripPlacer::Placed>;

    explicit FailedLayoutPool(std::size_t capacity);

    // Keeps the layout unless one of equal overlap is kept, or the pool is
    // full of less overlapping ones; true when kept.
    bool add(double overlap, const Layout &layout);

    // u in [0, 1): the layout at u squared of the way from the least
    // overlapping to the most (so the first quarter of u's draws gives the
    // first half). Not on an empty pool.
    const Layout &pick(double u) const;

    void clear() { kept.clear(); }
    bool empty() const { return kept.empty(); }
    std::size_t size() const { return kept.size(); }
    // The overlap of the k-th least overlapping layout kept.
    double overlap(std::size_t k) const { return kept[k].overlap; }

private:
    struct Entry
    {
        double overlap;
        Layout layout;
    };
    std::size_t capacity;
    std::vector<Entry> kept; // least overlapping first
};

} // namespace nesting
