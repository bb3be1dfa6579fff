#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// The fields of a drill point, read and set whole.
struct DrillParams {
    GPoint point;
    uint32_t drill_time;
    GPoint aux1;
    GPoint aux2;
};
