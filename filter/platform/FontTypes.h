#pragma once
// Font description and metrics in the shape the text code expects from the platform.
#include <cstdint>
#include <string>

namespace drawfilter::platform {

// What a LOGFONTW asks of a font. A positive height is the cell height (ascent plus
// descent), a negative one the character (em) height, 0 a default of 16 pixels.
// Width, escapement and orientation of the original record are not honoured.
struct FontRequest {
    std::u16string faceName = u"Arial";
    int32_t height = 0;
    int32_t weight = 400;  // 100..900, 0 = normal
    bool italic = false;

    // The screen's stock font, whose metrics the shape-font layout reads.
    static FontRequest screenDefault() { return FontRequest{u"sans-serif", 16, 700, false}; }
};

// Text metrics in device units, with the meaning of the Windows TEXTMETRIC fields.
struct TextMetrics {
    int32_t height = 0;           // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;  // height - em height
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
};

}  // namespace drawfilter::platform
