/*
 * Finds a maximum flow in rounds: levelled numbers the nodes by their distance from the source,
 * then augment pushes flow along paths that climb one level an edge, until the sink is out of
 * reach. What the source still reaches then is its side of the cut. Edges keep their used capacity
 * after solve, so a graph is built afresh for another cut.
 */
#include "nesting/MinimumCut.h"

#include <algorithm>
#include <limits>

namespace nesting {

namespace {
// Capacity left below this is taken as used up: depths are sums of
// integer-unit distances, far above it.
constexpr double kUsedUp = 1e-9;
} // namespace

MinimumCut::MinimumCut(std::size_t nodes)
    : out(nodes)
    , level(nodes)
    , next(nodes)
    , reached(nodes, 0)
{
}

void MinimumCut::addEdge(std::size_t from, std::size_t to, double capacity)
{
    if (from >= out.size() || to >= out.size() || from == to || !(capacity > 0.0))
        return;
    // Partners take an even index and the odd one after it, so e ^ 1 leads from either to the
    // other: 6 to 7, 7 to 6.
    out[from].push_back(edges.size());
    edges.push_back({to, capacity});
    out[to].push_back(edges.size());
    edges.push_back({from, 0.0});
}

bool MinimumCut::levelled(std::size_t source, std::size_t sink)
{
    std::fill(level.begin(), level.end(), -1);
    std::vector<std::size_t> queue{source};
    level[source] = 0;
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const std::size_t u = queue[k];
        for (std::size_t e : out[u])
            if (edges[e].left > kUsedUp && level[edges[e].to] < 0) {
                level[edges[e].to] = level[u] + 1;
                queue.push_back(edges[e].to);
            }
    }
    return level[sink] >= 0;
}

double MinimumCut::augment(std::size_t node, std::size_t sink, double limit)
{
    if (node == sink)
        return limit;
    // next[node] outlives the call: an edge found to lead nowhere is not tried again until the
    // levels are renewed. After a push it stays put, as the edge may have capacity left.
    for (; next[node] < out[node].size(); ++next[node]) {
        const std::size_t e = out[node][next[node]];
        Edge &edge = edges[e];
        if (edge.left <= kUsedUp || level[edge.to] != level[node] + 1)
            continue;
        const double pushed = augment(edge.to, sink, std::min(limit, edge.left));
        if (pushed > 0.0) {
            edge.left -= pushed;
            // Lets a later path send this flow back.
            edges[e ^ 1].left += pushed;
            return pushed;
        }
    }
    return 0.0;
}

double MinimumCut::solve(std::size_t source, std::size_t sink)
{
    std::fill(reached.begin(), reached.end(), 0);
    if (source >= out.size() || sink >= out.size() || source == sink)
        return 0.0;
    double flow = 0.0;
    while (levelled(source, sink)) {
        std::fill(next.begin(), next.end(), 0);
        for (double pushed; (pushed = augment(source, sink, std::numeric_limits<double>::infinity())) > 0.0;)
            flow += pushed;
    }
    // The source's side: what the residual graph still reaches.
    std::vector<std::size_t> queue{source};
    reached[source] = 1;
    for (std::size_t k = 0; k < queue.size(); ++k)
        for (std::size_t e : out[queue[k]])
            if (edges[e].left > kUsedUp && !reached[edges[e].to]) {
                reached[edges[e].to] = 1;
                queue.push_back(edges[e].to);
            }
    return flow;
}

} // namespace nesting
