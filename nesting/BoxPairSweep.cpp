/*
 * Files items into horizontal bands with a counting sort: count per band, sum into offsets, fill,
 * then sort each band by left side. An item is filed in each band it reaches, under its index, so
 * forEachPair needs the same items vector.
 */
#include "nesting/BoxPairSweep.h"

#include <algorithm>

namespace nesting {

namespace {

// Items per band, about: fewer bands for few items (each band costs a pass).
constexpr std::size_t kItemsPerBand = 64;
constexpr std::size_t kMostBands = 64;

} // namespace

void BoxPairSweep::file(const std::vector<Item> &items, ClipperLib::cInt low, ClipperLib::cInt high)
{
    bottom = low;
    bands = std::max<std::size_t>(1, std::min(kMostBands, items.size() / kItemsPerBand));
    const ClipperLib::cInt span = high > low ? high - low : 1;
    // The added unit keeps high inside the last band: a span of 100 in 3 bands gives 34, and 3 x
    // 34 covers 102.
    height = span / ClipperLib::cInt(bands) + 1;
    first.assign(bands + 1, 0);
    for (const Item &e : items)
        for (std::size_t b = bandOf(e.minY), last = bandOf(e.maxY); b <= last; ++b)
            ++first[b + 1];
    for (std::size_t b = 0; b < bands; ++b)
        first[b + 1] += first[b];
    keys.resize(first[bands]);
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < items.size(); ++k)
        for (std::size_t b = bandOf(items[k].minY), last = bandOf(items[k].maxY); b <= last; ++b)
            keys[fill[b]++] = {items[k].minX, std::uint32_t(k)};
    // The sweep ends at the first left side beyond a box's right one, which is sound only in this
    // order.
    for (std::size_t b = 0; b < bands; ++b)
        std::sort(keys.begin() + std::ptrdiff_t(first[b]), keys.begin() + std::ptrdiff_t(first[b + 1]));
}

} // namespace nesting
