/*
 * Pulls in the right end of a layout by reinserting its outermost pieces further left. Each round
 * sorts the pieces by right edge and tries taking out one, then two, up to the limit; the first
 * success replaces the layout and starts a new round. It ends when a round brings nothing or a
 * stop is thrown.
 */
#include "nesting/StripEndTrim.h"

#include <algorithm>
#include <numeric>

namespace nesting {

StripEndTrim::StripEndTrim(const LayoutReinsertion &reinsertion, std::vector<ClipperLib::IntRect> extents, std::size_t most)
    : reinsertion(reinsertion)
    , extents(std::move(extents))
    , most(most)
{
}

bool StripEndTrim::trim(Layout &layout, const std::function<bool()> &shouldStop) const
{
    const std::size_t n = layout.size();
    auto rightOf = [&](std::size_t i) { return layout[i].at.X + extents[std::size_t(layout[i].shape)].right; };
    std::vector<std::size_t> byRight(n);
    bool shorter = false;
    try {
        for (bool again = true; again;) {
            again = false;
            std::iota(byRight.begin(), byRight.end(), std::size_t(0));
            std::stable_sort(byRight.begin(), byRight.end(), [&](std::size_t a, std::size_t b) { return rightOf(a) > rightOf(b); });
            for (std::size_t k = 1; k <= most && k < n; ++k) {
                // The k furthest out, put back within where the others end.
                const ClipperLib::cInt end = rightOf(byRight[k]);
                // Taking out k pieces gains nothing while the next reaches as far: with right
                // edges 100, 100 and 90, k = 1 is skipped and k = 2 aims for 90.
                if (end >= rightOf(byRight[0]))
                    continue;
                // Working on a copy keeps the layout whole when reinsertion fails or throws.
                Layout trial = layout;
                const std::vector<std::size_t> out(byRight.begin(), byRight.begin() + std::ptrdiff_t(k));
                if (reinsertion.reinsert(trial, out, end, shouldStop)) {
                    layout = std::move(trial);
                    shorter = again = true;
                    break;
                }
            }
        }
    } catch (const StripPlacer::Stopped &) {
        // Stopped: the layout as the last trim that succeeded left it.
    }
    return shorter;
}

} // namespace nesting
