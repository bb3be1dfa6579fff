#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// A plain point used by the geometry helpers before it is turned into the
// model's own filter points.
struct ShapeVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    uint32_t strength = kFullStrength;

    ShapeVertex() = default;
    ShapeVertex(double px, double py, double pz = 0.0, uint32_t s = kFullStrength)
        : x(px), y(py), z(pz), strength(s) {}
};
