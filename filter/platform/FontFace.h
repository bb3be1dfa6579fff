#pragma once
// One FreeType face at one size: metrics, outlines and monochrome glyph bitmaps.
// Each face owns its FreeType library instance, so faces may live on different threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontTypes.h"
#include "GlyphOutline.h"

namespace drawfilter::platform {

struct GlyphBitmap {
    int32_t width = 0;
    int32_t rows = 0;
    int32_t left = 0;  // pen origin to the bitmap's left edge
    int32_t top = 0;   // baseline to the bitmap's top row (up is positive)
    int32_t advance = 0;
    std::vector<uint8_t> mask;  // width * rows, 0 or 1
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null when the file cannot be read as a scalable font.
    static std::unique_ptr<FontFace> open(const std::string& path, int index = 0);

    // Sizes the face as a FontRequest height means it (see FontTypes.h).
    void setHeight(int32_t height);
    double emPixels() const { return m_ppem; }
    TextMetrics metrics() const;
    bool hasGlyph(char32_t ch) const;
    // False when the face has no glyph for the character.
    bool outline(char32_t ch, OutlineFormat format, GlyphOutline* out) const;
    bool render(char32_t ch, GlyphBitmap* out) const;
    const std::string& path() const { return m_path; }

private:
    FontFace() = default;
    double unitsToPixels(double units) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    double m_ppem = 16.0;
};

}  // namespace drawfilter::platform
