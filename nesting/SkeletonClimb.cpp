/*
 * Searches for a shorter layout by hill climbing on the first pieces of an order: a step varies
 * the best order and turns at random, measures the result and keeps it only if it is shorter.
 * While bestLength is negative, a step just measures the start and reports no gain. Pieces past
 * the first size ones keep their places and turns.
 */
#include "nesting/SkeletonClimb.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace nesting {

// Areas 6, 3 and 1 with a share of 0.8 give 2, as 6 is below 8 and 9 is not. An order that is not
// empty gives at least 1, whatever the share.
std::size_t SkeletonClimb::countHolding(const std::vector<int> &order, const std::vector<double> &areas, double share)
{
    double total = 0.0;
    for (int index : order)
        total += areas[std::size_t(index)];
    double held = 0.0;
    std::size_t count = 0;
    while (count < order.size() && (count == 0 || held < total * share))
        held += areas[std::size_t(order[count++])];
    return count;
}

SkeletonClimb::SkeletonClimb(std::vector<int> order, std::vector<int> turn, std::size_t count, std::vector<int> turnCounts,
                             std::uint64_t seed)
    : bestOrder(std::move(order))
    , bestTurn(std::move(turn))
    , turnCounts(std::move(turnCounts))
    , size(std::min(count, bestOrder.size()))
    , rng(seed)
{
}

bool SkeletonClimb::step(const Measure &measure)
{
    auto lengthOf = [&](const std::vector<int> &order, const std::vector<int> &turn) {
        const double length = measure(order, turn, size);
        // A negative measure counts as endlessly long, so any finite length beats a start that
        // failed.
        return length < 0.0 ? std::numeric_limits<double>::infinity() : length;
    };
    if (bestLength < 0.0) {
        bestLength = lengthOf(bestOrder, bestTurn);
        return false;
    }
    // 53 random bits scaled to the range from 0 up to, but not including, 1.
    auto unit = [this] { return double(rng() >> 11) * 0x1.0p-53; };
    // As the orders' own variations: a few neighbours swapped, a few turns
    // changed, and at least one of either so that no step repeats the best.
    const double rate = 0.02 + 0.13 * unit();
    std::vector<int> order = bestOrder, turn = bestTurn;
    bool changed = false;
    // Swaps build on each other, so one piece can be carried several places along.
    for (std::size_t i = 0; i + 1 < size; ++i)
        if (unit() < rate) {
            std::swap(order[i], order[i + 1]);
            changed = true;
        }
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t piece = std::size_t(order[k]);
        if (turnCounts[piece] > 1 && unit() < rate) {
            // Draws from -1 to the count less one: for 4 turns, rng() % 5 - 1 gives -1 to 3.
            turn[piece] = int(rng() % std::uint64_t(turnCounts[piece] + 1)) - 1;
            changed = true;
        }
    }
    if (!changed && size > 1) {
        const std::size_t i = std::size_t(rng() % std::uint64_t(size - 1));
        std::swap(order[i], order[i + 1]);
    }
    const double length = lengthOf(order, turn);
    // Negated, so that equal lengths and NaN are turned down too.
    if (!(length < bestLength))
        return false;
    bestOrder = std::move(order);
    bestTurn = std::move(turn);
    bestLength = length;
    return true;
}

} // namespace nesting
