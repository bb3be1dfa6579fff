#pragma once

#include "nesting/Point3D.h"

#include <vector>

namespace Nubex {
namespace Placement {

// Clipper works on integers: 10^4 of them per drawing unit, coordinates
// truncated towards zero.
constexpr double kGrowingUnitsPerUnit = 10000.0;

// The outline grown by half the spacing with round corners (miter limit 2,
// arc tolerance 0.25 growing units); the outline itself for a spacing not
// above 0, empty when growing leaves nothing.
std::vector<Point3D> growOutline(const std::vector<Point3D> &outline, double spacing);

// The regions an outline encloses under the non-zero rule, each a simple
// outline: the outline itself unless it crosses itself (an open curve's points
// often do once closed), when growing or placing it as it stands would leave
// parts of it out.
std::vector<std::vector<Point3D>> untangledOutline(const std::vector<Point3D> &outline);

// Half the absolute shoelace sum.
double outlineArea(const std::vector<Point3D> &outline);

} // namespace Placement
} // namespace Nubex
