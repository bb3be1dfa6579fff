#pragma once
#include <cstdint>
#include <vector>

#include "LineSeg.h"
#include "filter/core/SList.h"

// How many edges a scan line crosses, by the rule of CollectEdgeCrossings (lesser
// end < v <= greater end; an edge with an end not a number crosses none), without
// visiting the edges: two binary searches a line. A field counts the points its
// lines would lay before it lays the first.
class EdgeSpanCount {
public:
    // columns reads x as the scan position.
    EdgeSpanCount(const SList<LineSeg*>& edges, bool columns);
    // The edges the line at v crosses.
    uint64_t CrossingsAt(double v) const;
    // The points a line at v lays: its crossings when two or more, else none.
    uint64_t PointsAt(double v) const
    {
        const uint64_t n = CrossingsAt(v);
        return n >= 2 ? n : 0;
    }

private:
    std::vector<double> m_lesser;    // ascending
    std::vector<double> m_greater;   // ascending
};
