#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// The parameters of a regular polygon, read and set whole.
struct PolygonParams {
    GPoint center;
    uint32_t edge;
    double radius;
    double rotate;
};
