#pragma once

#include "nesting/SplitMix64.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace nesting {

// The largest pieces of a placing order, those holding a share of the
// pieces' area, searched by themselves: their layout alone takes a few
// milliseconds where all pieces take about a second, and a layout starting
// from a shorter one of them tends to end shorter. Each step tries a
// neighbour of the shortest skeleton so far (neighbours in the order
// swapped, turns changed) and keeps it when it lays out shorter. The pieces
// after the skeleton keep their order and turns.
class SkeletonClimb
{
public:
    // How long the first count pieces of order lay out, each in its turn
    // (an index into its allowed turns, -1 the best at its place), lower
    // being better (the used length, ties broken as the caller likes);
    // below 0 when they do not fit.
    using Measure = std::function<double(const std::vector<int> &order, const std::vector<int> &turn, std::size_t count)>;

    // How many pieces of order, from its start, hold at least share of the
    // summed area (at least one where any is given).
    static std::size_t countHolding(const std::vector<int> &order, const std::vector<double> &areas, double share);

    // order: piece indexes in placing order; turn: per piece, as for Measure;
    // turnCounts: per piece, how many turns it may take.
    SkeletonClimb(std::vector<int> order, std::vector<int> turn, std::size_t count, std::vector<int> turnCounts, std::uint64_t seed);

    // Measures the start once, then one neighbour per call. True when the
    // neighbour was shorter and is kept.
    bool step(const Measure &measure);

    const std::vector<int> &order() const { return bestOrder; }
    const std::vector<int> &turn() const { return bestTurn; }
    std::size_t count() const { return size; }
    // The kept skeleton's measure; below 0 before the first step.
    double length() const { return bestLength; }

private:
    std::vector<int> bestOrder, bestTurn, turnCounts;
    std::size_t size;
    SplitMix64 rng;
    double bestLength = -1.0;
};

} // namespace nesting
