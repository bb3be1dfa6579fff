#pragma once
#include <cstdint>
#include <vector>

#include "LineSeg.h"
#include "filter/core/SList.h"
#include "filter/core/SPointList.h"

// Crossings of an outline of straight edges with scan lines at rising positions, by
// the rule of hatchsweep::Collect with pruning (lesser < v <= greater), in the same
// order. Edges are sorted by their lesser end and only those the current line is
// within are tested, so the work grows with lines plus edges plus crossings instead
// of lines times edges.
class ScanLineSweep {
public:
    // The edges are copied; columns reads x as the scan position.
    ScanLineSweep(const SList<LineSeg*>& edges, bool columns);
    // Appends the crossings of the line at v; each v must be greater than the last.
    void Collect(double v, SPointList& out);
    // The same crossings as their positions across the line (x for rows, y for columns).
    void Collect(double v, std::vector<double>& across);
    // Edges tested so far: one for each crossing and one for each edge left behind.
    uint64_t Tests() const { return m_tests; }
    // The points a walk of lines at lo + d, lo + 2d, ... (each the last plus d) below hi
    // lays: the crossings of each line that crosses two edges or more. Counted from the
    // edges' ends alone, a line costs a few compares; the count stops once past limit.
    uint64_t PointsOfWalk(double lo, double hi, double d, uint64_t limit) const;

private:
    // Brings in the edges that reach v and calls put(i) for each edge i the line
    // crosses, in ascending index; edges left behind leave the active list.
    template <typename Put> void Sweep(double v, Put put);
    double Across(uint32_t i, double v) const
    {
        const Edge& e = m_edges[i];
        return (v - e.a0) * ((e.b1 - e.b0) / (e.a1 - e.a0)) + e.b0;
    }

    struct Edge {
        double a0, a1, b0, b1;   // along the scan direction, then across it
        double from, to;         // the line positions it crosses: from < v <= to
    };
    std::vector<Edge> m_edges;
    std::vector<uint32_t> m_byStart;   // edge indices by from, then index
    size_t m_next = 0;
    std::vector<uint32_t> m_active;    // ascending index: the crossings come out in edge order
    std::vector<uint32_t> m_arrived;
    bool m_columns;
    uint64_t m_tests = 0;
};
