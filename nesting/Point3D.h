/*
 * A plain point of doubles; z defaults to zero, so flat outlines need only x and y.
 */
#pragma once

namespace Nubex {
namespace Placement {

struct Point3D
{
    Point3D() = default;
    Point3D(double x_, double y_, double z_ = 0.0) : x(x_), y(y_), z(z_) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace Placement
} // namespace Nubex
