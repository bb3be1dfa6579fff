#pragma once

// Receives what the SHX interpreter draws, in drawing units.
class ShxSink {
public:
    virtual ~ShxSink() = default;
    virtual void Segment(double x0, double y0, double x1, double y1) = 0;
    // Circular arc; angles in radians, clockwise when deasil is set.
    virtual void Arc(double cx, double cy, double radius, double start, double end, bool deasil) = 0;
};
