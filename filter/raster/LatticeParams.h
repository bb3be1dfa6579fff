#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// The parameters of a dot lattice as one block, in record order (start corner
// and outline are not part of it).
struct LatticeParams {
    uint32_t work_mode = 0;
    uint32_t sweep_dir = 1;
    double sweep_prec = 1016.0;
    double speck_width_base = 100.0, speck_height_base = 100.0;
    double speck_width_grads = 0.0, speck_height_grads = 0.0;
    double urow_interval_base = 1000.0, urow_interval_grads = 100.0;
    double drow_interval_base = 1000.0, drow_interval_grads = 100.0;
    double lcolumn_interval_base = 1000.0, lcolumn_interval_grads = 100.0;
    double rcolumn_interval_base = 1000.0, rcolumn_interval_grads = 100.0;
    double center_offset_x = 0.0, center_offset_y = 0.0;
    uint32_t row_mismatch = 1, column_mismatch = 0, can_circle = 0;
    GPoint center;
    double radius = 0.0, rotate = 0.0;
    uint32_t edge = 1;
    double blank_base = 200.0, blank_grads = 0.0;
    double speck_base = 200.0, speck_grads = 0.0;
    double interval_base = 2000.0, interval_grads = 0.0;
};
