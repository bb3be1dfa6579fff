#pragma once
#include <cstdint>

// The four parameters of a hatch fill as one block.
struct FillParams {
    uint32_t sweep_dir = 1;
    double sweep_prec = 508.0;
    double ascent = 0.0;
    uint32_t start_corner = 3;
};
