#pragma once
#include <cstddef>
#include <cstdint>

#include "FillAttr.h"

// Font block of a barcode's readable text, 3208 bytes as it stands in records.
struct FontAttr {
    uint32_t mode;               // 0; 1 lengthens the guard bars of EAN and UPC
    char16_t face[1024];         // 4
    uint32_t reserved2052;
    double size1;                // 2056
    double size2;                // 2064
    double value2072;
    double value2080;
    uint32_t word2088;
    uint32_t layer_id;           // 2092
    uint32_t word2096;
    uint32_t reserved2100;
    FillAttr fill;               // 2104
    double value2136;
    double value2144;
    double value2152;
    char16_t font_path[260];     // 2160
    char16_t font_path2[260];    // 2680
    uint32_t word3200;
    uint32_t reserved3204;

    // Field by field; the texts up to their terminators within their fields.
    void CopyFrom(const FontAttr& other);
};
static_assert(sizeof(FontAttr) == 3208, "font block is 3208 bytes");
static_assert(offsetof(FontAttr, size1) == 2056, "sizes at 2056");
static_assert(offsetof(FontAttr, layer_id) == 2092, "layer id at 2092");
static_assert(offsetof(FontAttr, fill) == 2104, "fill block at 2104");
static_assert(offsetof(FontAttr, font_path) == 2160, "font path at 2160");
static_assert(offsetof(FontAttr, word3200) == 3200, "last word at 3200");

// "Courier New", sizes 3000.0 and 2000.0, fill block 1, 100.0, 0.0, 3, then 0.0, 10.0, 10.0.
FontAttr* InitFontAttr(FontAttr* f);
