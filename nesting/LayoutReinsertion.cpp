/*
 * Splits a layout into pieces that stay and pieces to put back, has the placer insert the latter
 * one at a time, and writes to the layout only after the last has found its place. One index means
 * the same piece in layout, choices and areas.
 */
#include "nesting/LayoutReinsertion.h"

#include <algorithm>

namespace nesting {

// The placer is held by reference and must outlive this object.
LayoutReinsertion::LayoutReinsertion(const StripPlacer &placer, std::vector<std::vector<int>> choices, std::vector<double> areas)
    : placer(placer)
    , choices(std::move(choices))
    , areas(std::move(areas))
{
}

bool LayoutReinsertion::reinsert(Layout &layout, const std::vector<std::size_t> &out, ClipperLib::cInt length,
                                 const std::function<bool()> &shouldStop) const
{
    if (out.empty())
        return true;
    std::vector<bool> isOut(layout.size(), false);
    for (std::size_t i : out)
        isOut[i] = true;
    Layout placed;
    placed.reserve(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (!isOut[i])
            placed.push_back(layout[i]);
    // The largest first: the small ones find room in more places.
    std::vector<std::size_t> order = out;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    std::vector<StripPlacer::Placed> back;
    back.reserve(order.size());
    for (std::size_t i : order) {
        StripPlacer::Placed where;
        if (!placer.insert(placed, choices[i], length, where, shouldStop))
            return false;
        // Joins the obstacles before the next insert, or later pieces could land on it.
        placed.push_back(where);
        back.push_back(where);
    }
    for (std::size_t k = 0; k < order.size(); ++k)
        layout[order[k]] = back[k];
    return true;
}

} // namespace nesting
