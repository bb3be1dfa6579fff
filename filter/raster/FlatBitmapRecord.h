#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"
#include "DibHeader.h"

// Fixed part of a bitmap's record (type 6): the common part, the bitmap's
// settings and the DIB header, 2752 bytes. The colour table follows; the pixels
// start at pixel_offset, kFlatBitmapTableGap bytes after the table (plus the
// part of a longer header past 40 bytes).
struct FlatBitmapRecord {
    FlatGraphRecord common;
    FlatPoint adjust[4];         // 2424
    FlatPoint center;            // 2552
    uint32_t start_corner;       // 2584
    uint32_t imageSize;          // 2588
    uint32_t pixel_offset;       // 2592
    uint32_t gray_level;         // 2596
    uint32_t sweep_dir;          // 2600
    uint32_t sweep_start_pos;
    uint32_t sweep_prec;         // 2608
    uint32_t interval_x;
    uint32_t interval_y;         // 2616
    uint32_t reserved2620;
    double ascent;               // 2624
    uint32_t lattice;            // 2632
    uint32_t DotAlgorithm;
    uint32_t nThreshold;         // 2640
    uint32_t invert;
    uint32_t transparent;        // 2648
    uint32_t vision;
    uint32_t bLightContrast;     // 2656
    uint32_t bGamma;
    uint32_t bSmooth;            // 2664
    uint32_t bSharpen;
    int32_t nContrast;           // 2672
    uint32_t reserved2676;
    double fLight;               // 2680
    double fGamma;               // 2688
    double fReserved;            // 2696: 1 in a generated grey bitmap, never read
    uint32_t Specific_DPI;       // 2704
    uint32_t bShowSrcColor;      // 2708
    DibHeader header;            // 2712
};
static_assert(sizeof(FlatBitmapRecord) == 2752, "bitmap head is 2752 bytes");
static_assert(offsetof(FlatBitmapRecord, adjust) == 2424, "adjust at 2424");
static_assert(offsetof(FlatBitmapRecord, center) == 2552, "center at 2552");
static_assert(offsetof(FlatBitmapRecord, start_corner) == 2584, "start_corner at 2584");
static_assert(offsetof(FlatBitmapRecord, imageSize) == 2588, "imageSize at 2588");
static_assert(offsetof(FlatBitmapRecord, pixel_offset) == 2592, "pixel_offset at 2592");
static_assert(offsetof(FlatBitmapRecord, gray_level) == 2596, "gray_level at 2596");
static_assert(offsetof(FlatBitmapRecord, sweep_dir) == 2600, "sweep_dir at 2600");
static_assert(offsetof(FlatBitmapRecord, interval_y) == 2616, "interval_y at 2616");
static_assert(offsetof(FlatBitmapRecord, ascent) == 2624, "ascent at 2624");
static_assert(offsetof(FlatBitmapRecord, lattice) == 2632, "lattice at 2632");
static_assert(offsetof(FlatBitmapRecord, nThreshold) == 2640, "nThreshold at 2640");
static_assert(offsetof(FlatBitmapRecord, bSharpen) == 2668, "bSharpen at 2668");
static_assert(offsetof(FlatBitmapRecord, nContrast) == 2672, "nContrast at 2672");
static_assert(offsetof(FlatBitmapRecord, fLight) == 2680, "fLight at 2680");
static_assert(offsetof(FlatBitmapRecord, fReserved) == 2696, "fReserved at 2696");
static_assert(offsetof(FlatBitmapRecord, Specific_DPI) == 2704, "Specific_DPI at 2704");
static_assert(offsetof(FlatBitmapRecord, bShowSrcColor) == 2708, "bShowSrcColor at 2708");
static_assert(offsetof(FlatBitmapRecord, header) == 2712, "header at 2712");

// Bytes between the colour table and the pixels.
constexpr uint32_t kFlatBitmapTableGap = 4;

// Where the pixels start after a 40-byte header and a table of tableEntries colours.
constexpr uint32_t FlatBitmapPixelOffset(uint32_t tableEntries)
{
    return uint32_t(sizeof(FlatBitmapRecord)) + 4 * tableEntries + kFlatBitmapTableGap;
}
