#include "ScanLineSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

ScanLineSweep::ScanLineSweep(const SList<LineSeg*>& edges, bool columns) : m_columns(columns)
{
    m_edges.reserve(edges.GetCount());
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        const LineSeg& e = **pos;
        Edge s;
        s.a0 = columns ? e.start.x : e.start.y;
        s.a1 = columns ? e.end.x : e.end.y;
        s.b0 = columns ? e.start.y : e.start.x;
        s.b1 = columns ? e.end.y : e.end.x;
        // The ends as the pruning walk orders them: with a0 not a number the lesser is
        // a1 and the edge is never left behind; with a1 not a number it never crosses.
        s.from = s.a0 < s.a1 ? s.a0 : s.a1;
        const double greater = s.a0 < s.a1 ? s.a1 : s.a0;
        s.to = std::isnan(greater) ? std::numeric_limits<double>::infinity() : greater;
        m_edges.push_back(s);
    }
    for (uint32_t i = 0; i < m_edges.size(); ++i)
        if (!std::isnan(m_edges[i].from)) m_byStart.push_back(i);
    std::stable_sort(m_byStart.begin(), m_byStart.end(),
                     [&](uint32_t p, uint32_t q) { return m_edges[p].from < m_edges[q].from; });
}

template <typename Put>
void ScanLineSweep::Sweep(double v, Put put)
{
    m_arrived.clear();
    for (; m_next < m_byStart.size() && m_edges[m_byStart[m_next]].from < v; ++m_next) {
        const uint32_t i = m_byStart[m_next];
        // An edge wholly between the last line and this one crosses neither.
        if (m_edges[i].to < v) ++m_tests;
        else m_arrived.push_back(i);
    }
    if (!m_arrived.empty()) {
        std::sort(m_arrived.begin(), m_arrived.end());
        const size_t old = m_active.size();
        m_active.insert(m_active.end(), m_arrived.begin(), m_arrived.end());
        std::inplace_merge(m_active.begin(), m_active.begin() + std::ptrdiff_t(old), m_active.end());
    }
    size_t kept = 0;
    for (size_t k = 0; k < m_active.size(); ++k) {
        const uint32_t i = m_active[k];
        ++m_tests;
        if (m_edges[i].to < v) continue;
        m_active[kept++] = i;
        put(i);
    }
    m_active.resize(kept);
}

void ScanLineSweep::Collect(double v, SPointList& out)
{
    Sweep(v, [&](uint32_t i) {
        const double c = Across(i, v);
        out.AddTail(m_columns ? GPoint(v, c, 0, kFullStrength) : GPoint(c, v, 0, kFullStrength));
    });
}

void ScanLineSweep::Collect(double v, std::vector<double>& across)
{
    Sweep(v, [&](uint32_t i) { across.push_back(Across(i, v)); });
}

uint64_t ScanLineSweep::PointsOfWalk(double lo, double hi, double d, uint64_t limit) const
{
    // A line at v crosses the edges with from < v <= to: those with from < v less
    // those with to < v (whose from lies below v too).
    std::vector<double> froms, tos;
    froms.reserve(m_byStart.size());
    tos.reserve(m_byStart.size());
    for (uint32_t i : m_byStart) {
        froms.push_back(m_edges[i].from);
        tos.push_back(m_edges[i].to);
    }
    std::sort(tos.begin(), tos.end());
    uint64_t points = 0;
    size_t started = 0, ended = 0;
    for (double v = lo + d; v < hi;) {
        while (started < froms.size() && froms[started] < v) ++started;
        while (ended < tos.size() && tos[ended] < v) ++ended;
        const uint64_t crossing = started - ended;
        if (crossing >= 2) points += crossing;
        if (points > limit) break;
        const double next = v + d;
        if (!(next > v)) break;
        v = next;
    }
    return points;
}
