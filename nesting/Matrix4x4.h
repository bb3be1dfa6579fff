#pragma once

#include "nesting/Point3D.h"

namespace Nubex {
namespace Placement {

// An affine map of column vectors; a placement is a turn about z, then a move.
class Matrix4x4
{
public:
    Matrix4x4(); // identity

    static Matrix4x4 translation(double dx, double dy, double dz = 0.0);
    static Matrix4x4 rotationZ(double radians);

    double at(int row, int column) const { return m_[row][column]; }
    Matrix4x4 operator*(const Matrix4x4 &right) const;
    Point3D map(const Point3D &p) const;

    // The turn about z in radians, as z.
    Point3D rotation() const;
    Point3D translation() const;

private:
    double m_[4][4];
};

} // namespace Placement
} // namespace Nubex
