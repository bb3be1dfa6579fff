#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace nesting {

// Every pair of boxes of different groups that meet (sides included), each
// met once: the boxes are filed in horizontal bands and each band is swept
// from the left, so that a box is compared only with boxes near it in both
// directions, not with every box its columns hold across the strip.
class BoxPairSweep
{
public:
    struct Item
    {
        ClipperLib::cInt minX, minY, maxX, maxY;
        std::uint32_t group;
    };

    // Files the items in bands between bottom and top (items beyond them
    // in the outer bands).
    void file(const std::vector<Item> &items, ClipperLib::cInt bottom, ClipperLib::cInt top);

    // Calls visit(i, j) once for each pair of filed items that meet and lie
    // in different groups, i's left side not right of j's.
    template<typename Visit>
    void forEachPair(const std::vector<Item> &items, Visit &&visit) const
    {
        for (std::size_t band = 0; band + 1 < first.size(); ++band) {
            const std::size_t end = first[band + 1];
            for (std::size_t p = first[band]; p < end; ++p) {
                const std::uint32_t i = keys[p].second;
                const Item &e = items[i];
                for (std::size_t q = p + 1; q < end && keys[q].first <= e.maxX; ++q) {
                    const std::uint32_t j = keys[q].second;
                    const Item &f = items[j];
                    if (f.group == e.group || f.minY > e.maxY || f.maxY < e.minY)
                        continue;
                    // Met in the band where the higher of their lower sides
                    // lies, in no other.
                    if (bandOf(e.minY > f.minY ? e.minY : f.minY) != band)
                        continue;
                    visit(i, j);
                }
            }
        }
    }

private:
    std::size_t bandOf(ClipperLib::cInt y) const
    {
        if (y <= bottom)
            return 0;
        const std::size_t b = std::size_t((y - bottom) / height);
        return b < bands ? b : bands - 1;
    }

    ClipperLib::cInt bottom = 0, height = 1;
    std::size_t bands = 1;
    std::vector<std::size_t> first;
    // Per band, its items' left sides and numbers, from the left.
    std::vector<std::pair<ClipperLib::cInt, std::uint32_t>> keys;
};

} // namespace nesting
