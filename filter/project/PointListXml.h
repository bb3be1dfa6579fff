#pragma once
#include <functional>
#include <vector>

#include "filter/core/GPoint.h"
#include "filter/core/SString.h"

// The "axis" and "points" attributes of polylines and Bézier objects.
namespace pointlist {
// Reads "points" with the field order of "axis"; swapped: the form of strength 10100.
void Read(const char* axis, const char* points, bool swapped, const std::function<void(const GPoint&)>& add);
// The groups of the writer; swapped writes runs of strength 10100 in the swapped form.
SString Write(const std::vector<GPoint>& points, bool swapped);
} // namespace pointlist
