#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"
#include "filter/core/SPointList.h"

// The parameters of a light-guide plate as one block (start corner and edges
// are not part of it). The point lists hold the control points of the seven
// grading curves in the order curveSizeX, curveSizeY, curveIntervalX,
// curveIntervalY, curveSize, curveBlank, curveInterval.
struct LightGuideParams {
    uint32_t work_mode = 0;
    GPoint center;
    double width = 100000.0, height = 100000.0;
    double sizex = 2000.0, sizey = 2000.0;
    double intervalx = 5000.0, intervaly = 5000.0;
    uint32_t row_mismatch = 1, column_mismatch = 0;
    uint32_t area_ld = 100, area_dc = 100, area_rd = 100, area_lc = 100, area_c = 100, area_rc = 100, area_lu = 100,
             area_uc = 100, area_ru = 100;
    uint32_t can_circle = 0;
    double radius = 50000.0, size = 2000.0, blank = 2000.0, interval = 5000.0;
    SPointList curves[7];
};
