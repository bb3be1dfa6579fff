#pragma once
#include <cstddef>
#include <cstdint>

// Hatch options of a filled shape, 32 bytes as they stand in records.
struct FillAttr {
    uint32_t sweep_dir;
    uint32_t reserved4;
    double sweep_prec;
    double ascent;
    uint32_t start_corner;
    uint32_t reserved28;
};
static_assert(sizeof(FillAttr) == 32, "fill block is 32 bytes");
