#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// The parameters of a rectangle, read and set whole.
struct RectParams {
    GPoint center;
    double height;
    double width;
    double radius;
    uint32_t CircleToLine;
    uint8_t EnableCorner;
};
