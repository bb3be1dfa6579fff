#pragma once
// What the text code asks of the platform's glyph outlines (GetGlyphOutline and
// GetTextMetrics of a font selected into a screen context).
#include "FontTypes.h"
#include "GlyphOutline.h"

namespace drawfilter::platform {

class GlyphOutlineService {
public:
    virtual ~GlyphOutlineService();
    // False when no font answers the request; the previous selection then stays.
    virtual bool selectFont(const FontRequest& request) = 0;
    // False while no font is selected.
    virtual bool textMetrics(TextMetrics* out) const = 0;
    // Outline in device units of the selected size, y up. False is the service's error
    // result: no font selected or no glyph for the character.
    virtual bool glyphOutline(char32_t ch, OutlineFormat format, GlyphOutline* out) = 0;
};

}  // namespace drawfilter::platform
