#pragma once
#include <cmath>

#include "filter/core/GPoint.h"
#include "filter/platform/FilterAngles.h"

// The point transforms that the parameter shapes apply to their own points,
// written as the polyline applies them to its vertices.
namespace shapexf {
inline void Rotate(GPoint& p, const GPoint& c, double ca, double sa)
{
    const double x = p.x - c.x, y = p.y - c.y;
    p.x = c.x + ca * x - sa * y;
    p.y = c.y + sa * x + ca * y;
}

// Reflection about the line through p1 and p2 (x = p1.x when they share x); the
// caller has refused equal points.
inline void Mirror(GPoint& p, const GPoint& p1, const GPoint& p2)
{
    if (std::fabs(p1.x - p2.x) <= 1e-5) {
        p.x = 2 * p1.x - p.x;
        return;
    }
    const double m = (p2.y - p1.y) / (p2.x - p1.x), b = p1.y - m * p1.x, d = 1 + m * m;
    const double x = p.x, y = p.y;
    p.x = ((1 - m * m) * x + 2 * m * (y - b)) / d;
    p.y = (2 * m * x - (1 - m * m) * y + 2 * b) / d;
}

// Angle of the mirror line, as the shapes turn their rotation with it: 2*phi - rotation.
inline double MirrorLineAngle(const GPoint& p1, const GPoint& p2)
{
    if (std::fabs(p1.x - p2.x) <= 1e-5)
        return kHalfPi;
    const double m = (p2.y - p1.y) / (p2.x - p1.x);
    return m > 0 ? std::atan(m) : std::atan(m) + kPi;
}

inline void Translate(GPoint& p, double dx, double dy, double dz)
{
    p.x += dx;
    p.y += dy;
    p.z += dz;
}

inline bool NearZero(double v) { return std::fabs(v) <= 1e-5; }

inline void Scale(GPoint& p, const GPoint& c, double sx, double sy)
{
    p.x = c.x + (p.x - c.x) * sx;
    p.y = c.y + (p.y - c.y) * sy;
}

inline double Dist(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace shapexf
