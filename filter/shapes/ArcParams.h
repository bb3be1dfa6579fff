#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// The record with which builders set an ellipse or arc; the angles need not be in order.
struct ArcParams {
    GPoint center;
    double radius_a;
    double radius_b;
    double rotate;
    double angle1;
    double angle2;
    uint32_t deasil;   // 0 counter-clockwise, 1 clockwise
};

// Centre (0, 0, 0, 10000), angles pi/4 and 2.25 pi, everything else 0.
ArcParams* InitArcParams(ArcParams* p);
