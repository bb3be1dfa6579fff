/*
 * Builds matrices for moves and turns about z, multiplies them and applies them to points. The
 * factories start from the identity and overwrite only the cells they need, so the bottom row
 * stays 0, 0, 0, 1 and map can leave it out.
 */
#include "nesting/Matrix4x4.h"

#include <cmath>

namespace Nubex {
namespace Placement {

Matrix4x4::Matrix4x4()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = r == c ? 1.0 : 0.0;
}

Matrix4x4 Matrix4x4::translation(double dx, double dy, double dz)
{
    Matrix4x4 m;
    m.m_[0][3] = dx;
    m.m_[1][3] = dy;
    m.m_[2][3] = dz;
    return m;
}

Matrix4x4 Matrix4x4::rotationZ(double radians)
{
    Matrix4x4 m;
    const double c = std::cos(radians), s = std::sin(radians);
    m.m_[0][0] = c;
    m.m_[0][1] = -s;
    m.m_[1][0] = s;
    m.m_[1][1] = c;
    return m;
}

// The right factor acts first: translation * rotationZ turns a point, then moves it.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4 &right) const
{
    Matrix4x4 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m_[r][k] * right.m_[k][c];
            p.m_[r][c] = sum;
        }
    return p;
}

Point3D Matrix4x4::map(const Point3D &p) const
{
    return {m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3],
            m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3],
            m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3]};
}

// atan2 gives an angle from -pi to pi: a turn by 270 degrees reads back as -90.
Point3D Matrix4x4::rotation() const
{
    return {0.0, 0.0, std::atan2(m_[1][0], m_[0][0])};
}

Point3D Matrix4x4::translation() const
{
    return {m_[0][3], m_[1][3], m_[2][3]};
}

} // namespace Placement
} // namespace Nubex
