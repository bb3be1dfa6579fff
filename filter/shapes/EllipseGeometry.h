#pragma once
#include "ShapeVertex.h"
#include <vector>

// Angle and outline arithmetic of an ellipse or elliptical arc.
// Angles are polar angles in the ellipse's own frame (from the radius_a axis).
class EllipseGeometry {
public:
    double cx = 0.0, cy = 0.0;
    double a = 0.01, b = 0.01;
    double rotate = 0.0;
    double begin = 0.0, end = 0.0;
    uint32_t deasil = 0;


    // Point (world coordinates) at the polar angle theta.
    void PointAtAngle(double theta, double& x, double& y) const;
    // Polar angle of a point, brought into the sweep range that starts at begin.
    double AngleOfPoint(double px, double py) const;
    // Parametric (eccentric) angle of a polar angle.
    double ToParamAngle(double theta) const;

    // Outline points in the ellipse's own frame (centre at the origin, not
    // rotated), as the approximation appends them. Empty for degenerate input.
    std::vector<ShapeVertex> LocalOutline(double unit, bool closed) const;

    // Axes of the image of the ellipse (a, b, rho) under the linear map
    // [[m00 m01][m10 m11]]: larger semi-axis, smaller one and the direction
    // of the larger one in (-pi/4, 3pi/4].
    static void ImageAxes(double a, double b, double rho, double m00, double m01, double m10,
                          double m11, double& outA, double& outB, double& outRho);

    // Adds or subtracts whole turns so that v lies within [lo, lo + 2pi]
    // (or, with below set, [hi - 2pi, hi]); huge distances are reduced at once.
    static double WrapUp(double v, double lo);     // add 2pi while v < lo
    static double WrapDown(double v, double hi);   // subtract 2pi while v > hi
};
