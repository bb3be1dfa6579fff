/*
 * Converts between points and angles of a rotated ellipse, turns an arc into a polyline and finds
 * the axes of an ellipse's image under a linear map. Angles given from outside are directions seen
 * from the centre, whereas stepping along the curve needs the parameter of (a cos t, b sin t);
 * ToParamAngle translates between them. LocalOutline converts begin and end that way and steps
 * from one to the other in the direction set by deasil. Its points lie around the origin without
 * rotation, while PointAtAngle and AngleOfPoint take the centre and rotate into account. The
 * methods change no member.
 */
#include "EllipseGeometry.h"

#include <algorithm>
#include <cmath>
#include "filter/platform/FilterAngles.h"

namespace {
constexpr double kOneDegree = kPi / 180;
constexpr double kTenDegrees = 0.17453292519943295;
// Beyond this many turns the stepwise reduction is replaced by one division.
constexpr double kStepwiseLimit = 64.0 * kTwoPi;
// Upper bound of stepped points of one approximation (a full turn needs at most 361).
constexpr int kMaxSteps = 4000;

bool SameXYZ(const ShapeVertex& p, const ShapeVertex& q)
{
    return std::fabs(p.x - q.x) <= 1e-5 && std::fabs(p.y - q.y) <= 1e-5 && std::fabs(p.z - q.z) <= 1e-5;
}
} // namespace

// Adds full turns until v is at least lo, so WrapUp(-pi/2, 0) gives 3 pi/2. A v already at or
// above lo comes back unchanged, however large it is.
double EllipseGeometry::WrapUp(double v, double lo)
{
    if (!std::isfinite(v) || !std::isfinite(lo))
        return v;
    // Far below: one fmod instead of millions of steps (or none at all where
    // a step of 2pi is lost in the magnitude).
    if (lo - v > kStepwiseLimit)
        v = lo - std::fmod(lo - v, kTwoPi);
    // After the reduction above at most about 64 turns remain, so the guard of 200 does not cut
    // off a normal case.
    for (int guard = 0; v < lo && guard < 200; ++guard)
        v += kTwoPi;
    // Still below lo means that 2pi vanished in the magnitude, as near 1e17; the bound itself is
    // then the result.
    if (v < lo)
        v = lo;
    return v;
}

double EllipseGeometry::WrapDown(double v, double hi)
{
    if (!std::isfinite(v) || !std::isfinite(hi))
        return v;
    if (v - hi > kStepwiseLimit)
        v = hi + std::fmod(v - hi, kTwoPi);
    for (int guard = 0; v > hi && guard < 200; ++guard)
        v -= kTwoPi;
    if (v > hi)
        v = hi;
    return v;
}

void EllipseGeometry::PointAtAngle(double theta, double& x, double& y) const
{
    double t = WrapDown(theta, kTwoPi);
    t = WrapUp(t, 0.0);
    double lx, ly;
    // The tangent has poles at these two angles, so the ends of the b axis are used directly.
    if (std::fabs(t - kHalfPi) <= 1e-4) {
        lx = 0.0;
        ly = b;
    } else if (std::fabs(t - 3.0 * kHalfPi) <= 1e-4) {
        lx = 0.0;
        ly = -b;
    } else {
        double tn = std::tan(t);
        // This is where the ray y = tn x meets the ellipse. For a = 2, b = 1 and t = pi/4, x is
        // sqrt(4 / 5), about 0.894, and y is the same. The root is positive, so the left half
        // needs the sign change below.
        lx = std::sqrt(a * a * b * b / (a * a * tn * tn + b * b));
        if (t > kHalfPi && t < 3.0 * kHalfPi)
            lx = -lx;
        ly = tn * lx;
    }
    double c = std::cos(rotate), s = std::sin(rotate);
    x = cx + lx * c - ly * s;
    y = cy + lx * s + ly * c;
}

double EllipseGeometry::AngleOfPoint(double px, double py) const
{
    double dx = px - cx, dy = py - cy;
    double ang;
    // Nearly above or below the centre the quotient dy / dx is unusable. The centre itself counts
    // as above and gives pi/2.
    if (std::fabs(dx) <= 1e-4)
        ang = dy >= 0 ? kHalfPi : 3.0 * kHalfPi;
    else if (dx > 0) {
        ang = std::atan(dy / dx);
        if (dy < 0)
            ang += kTwoPi;
    } else
        ang = std::atan(dy / dx) + kPi;
    ang -= rotate;
    // The result lies within one turn from begin in the sweep direction. With begin = pi/2, a
    // point at angle 0 gives 2pi counter-clockwise but 0 clockwise.
    if (deasil == 0) {
        ang = WrapUp(ang, begin);
        ang = WrapDown(ang, begin + kTwoPi);
    } else {
        ang = WrapDown(ang, begin);
        ang = WrapUp(ang, begin - kTwoPi);
    }
    return ang;
}

// Solves tan u = tan(theta) a / b in the quadrant of theta. k holds the whole turns, so angles
// more than a turn apart keep their order. For a = 2, b = 1 and theta = 2pi + pi/4, k is 2pi, u is
// atan(2) or 1.107, and the result is 7.390.
double EllipseGeometry::ToParamAngle(double theta) const
{
    if (!std::isfinite(theta))
        return theta;
    double k = 0.0, x = theta;
    if (std::fabs(x) > kStepwiseLimit) {
        x = std::fmod(theta, kTwoPi);
        if (x < 0)
            x += kTwoPi;
        if (x >= kTwoPi)
            x = 0.0;
        k = theta - x;
    }
    while (x >= kTwoPi) {
        x -= kTwoPi;
        k += kTwoPi;
    }
    while (x < 0) {
        x += kTwoPi;
        k -= kTwoPi;
    }
    // On the axes direction and parameter coincide. Returning early avoids the poles of the
    // tangent and a wrong branch from rounding at a quadrant border.
    const double quads[4] = {0.0, kHalfPi, kPi, 3.0 * kHalfPi};
    for (double q : quads)
        if (std::fabs(x - q) <= 1e-4)
            return k + q;
    double u = std::atan(std::tan(x) * a / b);
    // atan only yields values between -pi/2 and pi/2, so the second and third quadrants need pi
    // added and the fourth 2pi.
    if (x < kHalfPi)
        return k + u;
    if (x < 3.0 * kHalfPi)
        return k + u + kPi;
    return k + u + kTwoPi;
}

std::vector<ShapeVertex> EllipseGeometry::LocalOutline(double unit, bool closed) const
{
    std::vector<ShapeVertex> pts;
    if (std::fabs(a) <= 1e-7 || std::fabs(b) <= 1e-7)
        return pts;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(begin) || !std::isfinite(end) ||
        !std::isfinite(unit))
        return pts;
    const double t0 = ToParamAngle(begin);
    const double t1 = ToParamAngle(end);
    const double dir = deasil == 0 ? 1.0 : -1.0;
    // The comparison is strict, so the loops leave out the end point and it is added afterwards
    // from endPt. It takes end to lie after begin in the sweep direction; otherwise the loops add
    // nothing.
    auto before = [&](double t) { return deasil == 0 ? t < t1 : t > t1; };
    auto at = [&](double t) { return ShapeVertex(a * std::cos(t), b * std::sin(t), 0.0, kFullStrength); };
    auto far = [&](const ShapeVertex& p, const ShapeVertex& q) {
        return std::hypot(p.x - q.x, p.y - q.y) >= unit;
    };
    const ShapeVertex endPt = at(t1);
    if (b > unit) {
        // This is the angle at which b sin(step) equals unit; b > unit keeps the quotient below 1.
        // For unit 1 and b 10 it is about 0.1, or 63 stepped points in a full turn.
        double step = std::asin(unit / b);
        // Steps under one degree are kept no finer than 1/360 of the sweep, which for a quarter
        // arc is a quarter of a degree.
        if (!(step >= kOneDegree))
            step = std::max(std::isnan(step) ? 0.0 : step, std::fabs(t1 - t0) / 360.0);
        if (step > 0) {
            // Stepping by index keeps the count bounded even where t0 is huge.
            for (int i = 0; i <= kMaxSteps; ++i) {
                double t = t0 + dir * step * i;
                if (!before(t))
                    break;
                pts.push_back(at(t));
            }
        }
        if (!pts.empty() && !SameXYZ(pts.back(), endPt))
            pts.push_back(endPt);
    } else {
        pts.push_back(at(t0));
        for (int i = 0; i <= kMaxSteps; ++i) {
            // An ellipse this small is stepped by ten degrees, and points closer than unit to the
            // last kept one are left out.
            double t = t0 + dir * kTenDegrees * i;
            if (!before(t))
                break;
            ShapeVertex p = at(t);
            if (far(p, pts.back()))
                pts.push_back(p);
        }
        if (!SameXYZ(pts.back(), endPt))
            pts.push_back(endPt);
    }
    if (closed) {
        if (pts.empty())
            return pts;
        if (!SameXYZ(pts.front(), pts.back())) {
            // A gap of at least unit gets a closing segment; a smaller one is closed by moving the
            // last point onto the first.
            if (far(pts.front(), pts.back()))
                pts.push_back(pts.front());
            else
                pts.back() = pts.front();
        }
    } else {
        if (pts.empty())
            return pts;
        if (!SameXYZ(pts.back(), endPt))
            pts.push_back(endPt);
    }
    return pts;
}

void EllipseGeometry::ImageAxes(double a, double b, double rho, double m00, double m01, double m10,
                                double m11, double& outA, double& outB, double& outRho)
{
    const double c = std::cos(rho), s = std::sin(rho);
    // A = M * R(rho) * diag(a, b); the image is A applied to the unit circle.
    const double r00 = a * c, r01 = -b * s, r10 = a * s, r11 = b * c;
    const double A00 = m00 * r00 + m01 * r10, A01 = m00 * r01 + m01 * r11;
    const double A10 = m10 * r00 + m11 * r10, A11 = m10 * r01 + m11 * r11;
    // p, q and r form the symmetric matrix A times its transpose. Its eigenvalues mid + rad and
    // mid - rad are the squared half-axes of the image. Stretching the unit circle by 2 in x gives
    // p = 4, q = 0, r = 1, so mid is 2.5, rad 1.5 and the axes 2 and 1.
    const double p = A00 * A00 + A01 * A01;
    const double q = A00 * A10 + A01 * A11;
    const double r = A10 * A10 + A11 * A11;
    const double mid = (p + r) / 2.0;
    const double rad = std::sqrt(((p - r) / 2.0) * ((p - r) / 2.0) + q * q);
    // Rounding can push mid - rad slightly below zero when the map flattens the ellipse, and the
    // root would then be NaN. outA is the longer axis or equal to outB.
    outA = std::sqrt(std::max(mid + rad, 0.0));
    outB = std::sqrt(std::max(mid - rad, 0.0));
    double th = 0.0;
    // When the image is practically a circle no direction stands out, and the angle stays 0.
    if (rad > 1e-12 * std::max(mid, 1e-300))
        th = 0.5 * std::atan2(2.0 * q, p - r);
    // Half a turn leaves an ellipse unchanged, so the angle can be brought into the range above
    // -pi/4 up to 3 pi/4.
    if (th <= -kPi / 4.0)
        th += kPi;
    outRho = th;
}
