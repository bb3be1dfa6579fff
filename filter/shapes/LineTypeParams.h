#pragma once
#include <cstddef>
#include <cstdint>

#include "LineTypeCode.h"

// Line type of a polyline, also the 32-byte parameter block of BuildContour.
struct LineTypeParams {
    uint32_t line_type;       // 0 solid, 3 dashes, 4 evenly spaced points
    uint32_t reserved4;
    double blank_length;      // gap of dashes, spacing of points
    double segment_length;    // dash length
    uint32_t drill_time;
    uint32_t Smooth_Dash;
};
static_assert(sizeof(LineTypeParams) == 32, "line type block is 32 bytes");
static_assert(offsetof(LineTypeParams, blank_length) == 8, "blank_length at 8");
static_assert(offsetof(LineTypeParams, Smooth_Dash) == 28, "Smooth_Dash at 28");

// Line type 3, 1000.0, 1000.0, drill time 1000000, smoothed dashes.
LineTypeParams* InitLineTypeParams(LineTypeParams* p);
