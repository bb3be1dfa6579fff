#pragma once
#include <cstdint>
#include <vector>

#include "LineSeg.h"
#include "filter/core/SList.h"
#include "filter/core/SPointList.h"

// Crossings of an outline of straight edges with one horizontal line (or vertical
// with columns): every edge with lesser < v <= greater gives one, at
// a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y).
void CollectEdgeCrossings(const SList<LineSeg*>& edges, double v, bool columns, SPointList& out);

// Even-odd inside test of many points against one outline. The crossings of a row
// are collected and sorted once and kept for the two rows asked last (the dot
// fields alternate between two staggered rows); each point then costs one
// binary search instead of a walk over every edge.
class OutlineInsideTest {
public:
    explicit OutlineInsideTest(const SList<LineSeg*>& edges);
    // Inside when crossing k-1 < x < crossing k for an odd k (the crossings sorted
    // ascending); with rightInclusive, crossing k-1 < x <= crossing k.
    bool Inside(double x, double y, bool rightInclusive);
    // The same answer by a fresh walk over every edge, as a reference.
    static bool InsideByWalk(const SList<LineSeg*>& edges, double x, double y, bool rightInclusive);

private:
    struct Edge { double x1, y1, x2, y2, lo, hi; };
    struct Row {
        double y = 0;
        bool used = false;
        bool sorted = false;   // no NaN: a binary search answers as the walk does
        std::vector<double> xs;
    };
    Row& RowAt(double y);
    static bool Test(const std::vector<double>& xs, bool sorted, double x, bool rightInclusive);

    std::vector<Edge> m_edges;
    Row m_rows[2];
    int m_next = 0;
};
