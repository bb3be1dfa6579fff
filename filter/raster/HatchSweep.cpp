#include "HatchSweep.h"

#include "filter/core/MiddlePivotQuickSort.h"

#include <algorithm>
#include <functional>

namespace hatchsweep {

namespace {
// Adds the edge's crossing with the line at v; false when the edge lies wholly before v.
bool AddCrossing(const LineSeg& e, double v, bool columns, SPointList& out)
{
    const double a0 = columns ? e.start.x : e.start.y, a1 = columns ? e.end.x : e.end.y;
    const double b0 = columns ? e.start.y : e.start.x, b1 = columns ? e.end.y : e.end.x;
    const double lo = a0 < a1 ? a0 : a1, hi = a0 < a1 ? a1 : a0;
    if (hi < v)
        return false;
    if (lo < v) {
        const double c = (v - a0) * ((b1 - b0) / (a1 - a0)) + b0;
        out.AddTail(columns ? GPoint(v, c, 0, kFullStrength) : GPoint(c, v, 0, kFullStrength));
    }
    return true;
}

// Merges the ascending runs [from, mid) and [mid, to) of in into out at from, the
// first run's value first where two are equal.
void MergeRuns(const double* in, size_t from, size_t mid, size_t to, double* out)
{
    size_t i = from, j = mid, k = from;
    while (i < mid && j < to) out[k++] = in[j] < in[i] ? in[j++] : in[i++];
    while (i < mid) out[k++] = in[i++];
    while (j < to) out[k++] = in[j++];
}
} // namespace

void Collect(SOwnedList<LineSeg>& edges, double v, bool columns, bool prune, SPointList& out)
{
    for (auto pos = edges.GetHeadPosition(); pos;) {
        if (!AddCrossing(**pos, v, columns, out) && prune)
            pos = edges.DeleteAt(pos);
        else
            pos = edges.GetNext(pos);
    }
}

void Collect(const SList<LineSeg*>& edges, double v, bool columns, SPointList& out)
{
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos))
        AddCrossing(**pos, v, columns, out);
}

void Order(SPointList& crossings, bool columns, bool ascending)
{
    crossings.Sort(ascending ? 1 : 0, columns ? ComparePointY : ComparePointX);
}

void OrderAsList(std::vector<double>& across, bool ascending, std::vector<double>& scratch)
{
    const size_t n = across.size();
    scratch.resize(n + 2);
    std::copy(across.begin(), across.end(), scratch.begin() + 1);
    // The list's own sort on the positions: the same comparisons and swaps, so the
    // same order where positions compare equal but differ (a zero's sign) or do not
    // compare at all (not a number).
    if (n) MiddlePivotQuickSort(scratch.data(), 1, uint32_t(n), [](double x, double y) { return y > x; });
    // The list sort leaves the keys descending and relinks them reversed for ascending.
    if (ascending) std::reverse_copy(scratch.begin() + 1, scratch.begin() + 1 + std::ptrdiff_t(n), across.begin());
    else std::copy(scratch.begin() + 1, scratch.begin() + 1 + std::ptrdiff_t(n), across.begin());
}

bool OrderByValue(std::vector<double>& across, bool ascending, std::vector<double>& scratch,
                  std::vector<size_t>& ends)
{
    for (double c : across)
        if (!(c < 0 || c > 0)) return false;
    // Equal positions are equal bit for bit here, so every sort gives the same line.
    // An outline's edges come in chains, so the crossings in edge order fall into
    // runs that rise or fall: merged run by run, a sort costs little more than a pass.
    const size_t n = across.size();
    ends.clear();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        if (j < n && across[j] < across[i]) {
            while (j < n && across[j] < across[j - 1]) ++j;
            std::reverse(across.begin() + std::ptrdiff_t(i), across.begin() + std::ptrdiff_t(j));
        } else {
            while (j < n && !(across[j] < across[j - 1])) ++j;
        }
        ends.push_back(j);
        i = j;
    }
    scratch.resize(n);
    while (ends.size() > 1) {
        size_t from = 0, kept = 0;
        for (size_t k = 0; k < ends.size(); k += 2) {
            const size_t mid = ends[k], to = k + 1 < ends.size() ? ends[k + 1] : mid;
            MergeRuns(across.data(), from, mid, to, scratch.data());
            ends[kept++] = to;
            from = to;
        }
        ends.resize(kept);
        across.swap(scratch);
    }
    if (!ascending) std::reverse(across.begin(), across.end());
    return true;
}

} // namespace hatchsweep
