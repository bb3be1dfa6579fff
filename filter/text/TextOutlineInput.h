#pragma once
#include "filter/core/GPoint.h"

#include <cstdint>
#include <string>

// What outline generation reads of a text: its parameters and the object
// values that the generated polylines take.
struct TextOutlineInput {
    std::u16string content;
    std::u16string fontPath;    // SHX shape font
    std::u16string bigFontPath; // SHX big font
    GPoint adjust[4] = {GPoint(0, 0), GPoint(25400, 0), GPoint(25400, 25400), GPoint(0, 25400)};
    GPoint center;
    std::u16string faceName = u"Courier New";
    int32_t weight = 400;
    int italic = 0;
    uint32_t arrayWay = 0;
    double charDist = 0.0;
    double arcRadius = 0.0;
    uint32_t fontType = 0; // 0 TrueType, 1 SHX
    double lineInterval = 0.0;
    uint32_t align = 0;
    double textHeight = 10000.0;
    GPoint orgCenter;

    uint32_t layerId = 0;
    uint32_t color = 0;
    double unit = 50.0;
};
