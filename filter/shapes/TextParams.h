#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"
#include "LOGFONTW.h"

// Parameter record of a text: what GText::GetTextParams gives and
// GText::SetTextParams takes.
struct TextParams {
    char16_t content[1024];       // zero-terminated; a line break is CR LF
    char16_t Font_path[260];      // SHX shape font
    char16_t BigFont_path[260];   // SHX big font
    GPoint adjust[4];             // the frame
    GPoint center;                // anchor of the laid-out text
    LOGFONTW font;
    uint32_t array_way;           // 0 lines, 1 arc
    double char_dist;
    double arc_radius;
    uint32_t Font_Type;           // 0 TrueType, 1 SHX
    double line_interval;
    uint32_t align;               // 0 left, 1 centre, 2 right
    double Text_Height;
    uint32_t Text_ShowCircle;
    GPoint Text_OrgCenter;        // centre of the arc arrangement
    GPoint Text_ArcCenter;
};

// Defaults for a plot-file label: empty text, unit-square frame of side 25400,
// font height +96, Text_Height 10000.0, everything else 0.
TextParams* InitHpglTextAttr(TextParams* p);
