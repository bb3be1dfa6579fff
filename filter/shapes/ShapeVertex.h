#pragma once
#include <cstdint>

// A plain point used by the geometry helpers before it is turned into the
// model's own filter points.
struct ShapeVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    uint32_t strength = 10000;

    ShapeVertex() = default;
    ShapeVertex(double px, double py, double pz = 0.0, uint32_t s = 10000)
        : x(px), y(py), z(pz), strength(s) {}
};
