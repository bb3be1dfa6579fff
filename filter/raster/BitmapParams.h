#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/GPoint.h"

// The parameter block of a bitmap, in the order of its fields, with the first
// 44 bytes of the image header (the 40-byte header and the first table entry).
struct BitmapParams {
    GPoint center;
    uint32_t gray_level;
    uint32_t sweep_dir;
    uint32_t sweep_start_pos;
    uint32_t sweep_prec;
    uint32_t interval_x;
    uint32_t interval_y;
    double ascent;
    uint32_t lattice;
    uint32_t DotAlgorithm;
    uint32_t nThreshold;
    uint32_t invert;
    uint32_t transparent;
    uint32_t vision;
    uint32_t bLightContrast;
    uint32_t bGamma;
    uint32_t bSmooth;
    uint32_t bSharpen;
    int32_t nContrast;
    double fLight;
    double fGamma;
    uint32_t Specific_DPI;
    uint32_t bShowSrcColor;
    uint8_t bmpinfo[44];
};
static_assert(offsetof(BitmapParams, ascent) == 56, "ascent follows the six resolutions");
static_assert(offsetof(BitmapParams, fLight) == 112, "fLight after the signed contrast");
