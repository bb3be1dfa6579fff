/*
 * Lays out the complete record of a text, with its strings held in fixed arrays inside the record
 * instead of behind it. The size is therefore 5888 bytes however short the text is. Offsets after
 * the strings depend on the array lengths, so changing a length shifts the whole tail and breaks
 * the assertions.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"
#include "LOGFONTW.h"

// Record of a text (type 14): the common part and the text's tail, 5888 bytes.
struct FlatTextRecord {
    FlatGraphRecord common;
    // 1024 units of 2 bytes: 2424 + 2048 = 4472. char16_t keeps the unit at 2 bytes also where
    // wchar_t has 4.
    char16_t content[1024];      // 2424
    // 260 units take 520 bytes, so the two paths end at 4472 + 2 * 520 = 5512.
    char16_t Font_path[260];     // 4472
    char16_t BigFont_path[260];  // 4992
    FlatPoint adjust[4];         // 5512
    FlatPoint center;            // 5640
    FlatPoint Text_ArcCenter;    // 5672
    FlatPoint Text_OrgCenter;    // 5704
    // Has to occupy exactly 92 bytes: 5736 + 92 = 5828, the offset asserted for array_way.
    LOGFONTW font;               // 5736
    uint32_t array_way;          // 5828
    double char_dist;            // 5832
    double arc_radius;           // 5840
    uint32_t Font_Type;          // 5848
    uint32_t reserved5852;
    double line_interval;        // 5856
    uint32_t align;              // 5864
    uint32_t reserved5868;
    double Text_Height;          // 5872
    uint32_t Text_ShowCircle;    // 5880
    uint32_t reserved5884;
};
static_assert(sizeof(FlatTextRecord) == 5888, "text record is 5888 bytes");
static_assert(offsetof(FlatTextRecord, content) == 2424, "content at 2424");
static_assert(offsetof(FlatTextRecord, Font_path) == 4472, "Font_path at 4472");
static_assert(offsetof(FlatTextRecord, BigFont_path) == 4992, "BigFont_path at 4992");
static_assert(offsetof(FlatTextRecord, adjust) == 5512, "frame at 5512");
static_assert(offsetof(FlatTextRecord, center) == 5640, "center at 5640");
static_assert(offsetof(FlatTextRecord, Text_ArcCenter) == 5672, "Text_ArcCenter at 5672");
static_assert(offsetof(FlatTextRecord, Text_OrgCenter) == 5704, "Text_OrgCenter at 5704");
static_assert(offsetof(FlatTextRecord, font) == 5736, "font at 5736");
static_assert(offsetof(FlatTextRecord, array_way) == 5828, "array_way at 5828");
static_assert(offsetof(FlatTextRecord, char_dist) == 5832, "char_dist at 5832");
static_assert(offsetof(FlatTextRecord, arc_radius) == 5840, "arc_radius at 5840");
static_assert(offsetof(FlatTextRecord, Font_Type) == 5848, "Font_Type at 5848");
static_assert(offsetof(FlatTextRecord, line_interval) == 5856, "line_interval at 5856");
static_assert(offsetof(FlatTextRecord, align) == 5864, "align at 5864");
static_assert(offsetof(FlatTextRecord, Text_Height) == 5872, "Text_Height at 5872");
static_assert(offsetof(FlatTextRecord, Text_ShowCircle) == 5880, "Text_ShowCircle at 5880");

// Takes the typed record, not a byte buffer as the initialisers of the line, arc and rectangle
// records do.
FlatTextRecord* InitFlatTextRecord(FlatTextRecord* rec);
