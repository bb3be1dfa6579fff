#pragma once

#include <cstddef>
#include <vector>

namespace nesting {

// The least total capacity of edges whose removal leaves no path from a
// source to a sink in a directed graph (max-flow, by shortest augmenting
// paths in levels), and which side of that cut each node lies on. Meant
// for graphs of some hundreds of nodes and thousands of edges.
class MinimumCut
{
public:
    explicit MinimumCut(std::size_t nodes);

    // An edge from one node to another; capacities below 0 count as 0.
    void addEdge(std::size_t from, std::size_t to, double capacity);

    // The cut's capacity; afterwards sourceSide() tells the sides.
    double solve(std::size_t source, std::size_t sink);

    // Whether the node is still reached from the source once the cut is made.
    bool sourceSide(std::size_t node) const { return reached[node] != 0; }

private:
    struct Edge
    {
        std::size_t to;
        double left; // capacity not yet used
    };
    bool levelled(std::size_t source, std::size_t sink);
    double augment(std::size_t node, std::size_t sink, double limit);

    std::vector<Edge> edges; // each edge followed by its reverse
    std::vector<std::vector<std::size_t>> out;
    std::vector<int> level;
    std::vector<std::size_t> next;
    std::vector<char> reached;
};

} // namespace nesting
