/*
 * Plane vector helpers for rotation, projection, normals and turning sense; z plays no part in the
 * calculations.
 */
#include "Vec2.h"

#include <cmath>

namespace Vec2 {
void RotateAbout(GPoint& p, const GPoint& c, double a)
{
    const double x = p.x - c.x, y = p.y - c.y;
    p.x = c.x + x * std::cos(a) - y * std::sin(a);
    p.y = c.y + x * std::sin(a) + y * std::cos(a);
}

GPoint FootOnLine(const GPoint& p, const GPoint& a, const GPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Coinciding ends would make the division below 0 / 0.
    if (std::fabs(dx) <= 1e-5 && std::fabs(dy) <= 1e-5)
        return a;
    // t is not clamped, so the foot may lie beyond a or b.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return GPoint(a.x + t * dx, a.y + t * dy, 0.0, kFullStrength);
}

GPoint UnitNormal(GPoint& v)
{
    // Normalises v in place too; (2, 0) becomes (1, 0) and returns (0, -1).
    const double len = std::hypot(v.x, v.y);
    if (len > 1e-5) {
        v.x /= len;
        v.y /= len;
    }
    return GPoint(v.y, -v.x, 0.0, kFullStrength);
}

int IsCounterClockwise(const GPoint& a, const GPoint& b, const GPoint& c)
{
    // The sum is the signed area: (0,0), (1,0), (0,1) gives 0.5, hence 1.
    double sum = 0;
    AddTrapezoid(sum, a, b);
    AddTrapezoid(sum, b, c);
    AddTrapezoid(sum, c, a);
    return sum > 0 ? 1 : 0;
}

void AddTrapezoid(double& sum, const GPoint& a, const GPoint& b) { sum -= (a.y + b.y) / 2 * (b.x - a.x); }
} // namespace Vec2
