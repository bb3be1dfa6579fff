#pragma once
#include <cstdint>

// Type codes of the filter's model and of its FLAT records.
enum GraphType : uint32_t {
    GT_LAYER = 1, GT_BASE = 2, GT_ARRAY = 3, GT_BARCODE = 4, GT_BEZIER = 5, GT_BITMAP = 6, GT_DRILL = 7,
    GT_ELLIPSE = 8, GT_FILL = 9, GT_GROUP = 10, GT_LINE = 11, GT_POLYGON = 12, GT_RECTANGLE = 13, GT_TEXT = 14,
    GT_LATTICE = 15, GT_NEWBEZIER = 16, GT_LIGHTGUIDE = 17, GT_DELAY = 18, GT_MIX = 19, GT_GPATH = 20
};

// Status codes of the FLAT stream writer and reader.
constexpr uint32_t FLAT_OK = 0x4200;
constexpr uint32_t FLAT_FAILED = 0xC0004201;
