/*
 * Three-component offset in doubles that starts at zero and accumulates in place; z may be omitted
 * for planar use.
 */
#pragma once

struct GVector {
    double x;
    double y;
    double z;

    GVector() : x(0), y(0), z(0) {}
    GVector(double vx, double vy, double vz = 0.0) : x(vx), y(vy), z(vz) {}
    GVector& operator+=(const GVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
    GVector& operator-=(const GVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
};
