#pragma once
#include <cstddef>
#include <cstdint>

// The Windows font description as it stands inside text records and parameter
// records: fixed-width fields, 92 bytes, no padding.
struct LOGFONTW {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");
static_assert(offsetof(LOGFONTW, lfItalic) == 20, "byte fields follow the five longs");
static_assert(offsetof(LOGFONTW, lfFaceName) == 28, "face name at 28");

// The text's font: "Courier New", weight 400, character set 1, output precision 3,
// clip precision 2, quality 1, with the given height.
void InitTextLogFont(LOGFONTW* font, int32_t height);
