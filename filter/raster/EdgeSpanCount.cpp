/*
 * Counts crossings by subtraction. The constructor splits each edge into its lesser and greater
 * end along the scan axis and sorts the two lists apart; a query takes the number of greater ends
 * below the line from the number of lesser ends below it.
 */
#include "EdgeSpanCount.h"

#include <algorithm>
#include <cmath>

EdgeSpanCount::EdgeSpanCount(const SList<LineSeg*>& edges, bool columns)
{
    m_lesser.reserve(edges.GetCount());
    m_greater.reserve(edges.GetCount());
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        const LineSeg* e = *pos;
        if (!e) continue;
        const double a = columns ? e->start.x : e->start.y, b = columns ? e->end.x : e->end.y;
        if (std::isnan(a) || std::isnan(b)) continue;
        m_lesser.push_back(std::min(a, b));
        m_greater.push_back(std::max(a, b));
    }
    std::sort(m_lesser.begin(), m_lesser.end());
    std::sort(m_greater.begin(), m_greater.end());
}

uint64_t EdgeSpanCount::CrossingsAt(double v) const
{
    if (std::isnan(v)) return 0;
    // Edges whose lesser end lies below v, less those whose greater end does too.
    const auto below = [v](const std::vector<double>& ends) {
        return uint64_t(std::lower_bound(ends.begin(), ends.end(), v) - ends.begin());
    };
    // An edge from 2 to 5 gives 1 - 0 at v = 5 and 0 - 0 at v = 2.
    return below(m_lesser) - below(m_greater);
}
