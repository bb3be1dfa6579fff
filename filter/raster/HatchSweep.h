#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LineSeg.h"
#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "filter/core/SPointList.h"

// Scan-line crossings of an outline of straight edges, by the walk over every edge:
// the hatch fill's hit test, and the rule ScanLineSweep keeps for the fill's lines.
namespace hatchsweep {

// Most points that one object generates; a field that would need more stays empty.
constexpr uint64_t kMaxPoints = 20000000;
// Most edge crossings tested while one object lays its lines.
constexpr uint64_t kMaxEdgeTests = 16 * kMaxPoints;

// A pitch that lays lines: positive and finite.
inline bool PitchUsable(double d) { return std::isfinite(d) && d > 0; }

// Lines at lo + d, lo + 2d, ... below hi: a usable pitch, a finite range and no
// more lines than the point limit allows (a tiny pitch would walk for ages).
inline bool LineCountUsable(double lo, double hi, double d)
{
    if (!PitchUsable(d) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
    return (hi - lo) / d <= double(kMaxPoints);
}

// Crossings of the line at v (y for rows, x for columns) with the edges, by the
// rule lesser < v <= greater. With prune, edges that lie wholly before v leave
// the list and are freed.
void Collect(SOwnedList<LineSeg>& edges, double v, bool columns, bool prune, SPointList& out);
// The same crossings from a list that stays as it is.
void Collect(const SList<LineSeg*>& edges, double v, bool columns, SPointList& out);

// Sorts a crossing list by x (rows) or y (columns), ascending or descending.
void Order(SPointList& crossings, bool columns, bool ascending);
// Sorts the crossings' positions across one line as Order would order their points,
// when that order is the one sorted order: no position is zero (whose sign the
// list sort places by its own rule) or not a number. False, and nothing moved, otherwise.
// scratch and ends are room the sort may use, kept by the caller from line to line.
bool OrderByValue(std::vector<double>& across, bool ascending, std::vector<double>& scratch,
                  std::vector<size_t>& ends);
// Sorts the positions in the very order Order gives their points, zeros and
// positions not a number included.
void OrderAsList(std::vector<double>& across, bool ascending, std::vector<double>& scratch);

} // namespace hatchsweep
