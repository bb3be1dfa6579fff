#pragma once
#include "filter/core/GPoint.h"

// Plane helpers on the x and y of filter points, shared by the mix and the general path.
namespace Vec2 {
// Rotates p's x and y about the centre by the angle (radians).
void RotateAbout(GPoint& p, const GPoint& centre, double angle);
// Foot of the perpendicular from p onto the line a-b (z 0, full strength); a when a and b coincide.
GPoint FootOnLine(const GPoint& p, const GPoint& a, const GPoint& b);
// Normalises v when it has a length and returns (v.y, -v.x).
GPoint UnitNormal(GPoint& v);
// 1 when the triangle a, b, c runs counter-clockwise (y up).
int IsCounterClockwise(const GPoint& a, const GPoint& b, const GPoint& c);
// Subtracts the trapezoid under a-b from a running signed-area sum.
void AddTrapezoid(double& sum, const GPoint& a, const GPoint& b);
} // namespace Vec2
