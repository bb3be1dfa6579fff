#include "nesting/MinimumCut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using nesting::MinimumCut;

// Small graphs whose least cut is known: the classic six-node network, two
// parallel paths, a sink out of reach, edges of no capacity.
TEST(MinimumCutTest, KnownGraphs)
{
    {
        MinimumCut g(6);
        const int e[][3] = {{0, 1, 16}, {0, 2, 13}, {1, 2, 10}, {2, 1, 4}, {1, 3, 12}, {3, 2, 9},
                            {2, 4, 14}, {4, 3, 7}, {3, 5, 20}, {4, 5, 4}};
        for (const auto &x : e)
            g.addEdge(std::size_t(x[0]), std::size_t(x[1]), x[2]);
        EXPECT_DOUBLE_EQ(g.solve(0, 5), 23.0);
        // The cut {0, 1, 2, 4} | {3, 5}: 12 + 7 + 4.
        for (std::size_t v : {0, 1, 2, 4})
            EXPECT_TRUE(g.sourceSide(v)) << v;
        for (std::size_t v : {3, 5})
            EXPECT_FALSE(g.sourceSide(v)) << v;
    }
    {
        MinimumCut g(4);
        g.addEdge(0, 1, 3);
        g.addEdge(1, 3, 1);
        g.addEdge(0, 2, 2);
        g.addEdge(2, 3, 5);
        EXPECT_DOUBLE_EQ(g.solve(0, 3), 3.0);
        EXPECT_TRUE(g.sourceSide(1));
        EXPECT_FALSE(g.sourceSide(2));
    }
    {
        MinimumCut g(3);
        g.addEdge(0, 1, 5);
        g.addEdge(2, 1, 5);
        g.addEdge(0, 2, 0.0);
        g.addEdge(0, 2, -4.0);
        g.addEdge(1, 1, 9.0);
        g.addEdge(7, 1, 9.0); // no such node: ignored
        EXPECT_DOUBLE_EQ(g.solve(0, 2), 0.0);
        EXPECT_TRUE(g.sourceSide(1));
        EXPECT_FALSE(g.sourceSide(2));
    }
}

// On random graphs the cut found weighs as much as the flow and no less
// than the best of every split of the nodes (searched in full).
TEST(MinimumCutTest, NoSplitOfTheNodesCutsLess)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 40; ++trial) {
        const std::size_t n = 8;
        std::vector<double> cap(n * n, 0.0);
        MinimumCut g(n);
        for (std::size_t u = 0; u < n; ++u)
            for (std::size_t v = 0; v < n; ++v)
                if (u != v && rng() % 3 == 0) {
                    cap[u * n + v] += double(rng() % 50) + 0.5;
                    g.addEdge(u, v, cap[u * n + v]);
                }
        const double flow = g.solve(0, n - 1);
        auto weight = [&](std::uint32_t sourceSide) {
            double w = 0.0;
            for (std::size_t u = 0; u < n; ++u)
                for (std::size_t v = 0; v < n; ++v)
                    if ((sourceSide >> u & 1) && !(sourceSide >> v & 1))
                        w += cap[u * n + v];
            return w;
        };
        std::uint32_t found = 0;
        for (std::size_t v = 0; v < n; ++v)
            found |= std::uint32_t(g.sourceSide(v)) << v;
        ASSERT_TRUE(found & 1);
        ASSERT_FALSE(found >> (n - 1) & 1);
        EXPECT_NEAR(weight(found), flow, 1e-9);
        double least = 1e300;
        for (std::uint32_t side = 0; side < (1u << n); ++side)
            if ((side & 1) && !(side >> (n - 1) & 1))
                least = std::min(least, weight(side));
        EXPECT_NEAR(flow, least, 1e-9) << trial;
    }
}
