#pragma once
// Text sizes for a context that draws no glyphs (the recording and counting
// contexts): a cell of the font's height, characters half as wide.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "DrawTypes.h"
#include "FontTypes.h"

namespace drawfilter::platform {

inline TextMetrics syntheticTextMetrics(const FontRequest& font)
{
    const int32_t h = font.height == 0 ? 16 : std::abs(font.height);
    TextMetrics m;
    m.height = h;
    m.ascent = h * 4 / 5;
    m.descent = h - m.ascent;
    m.internalLeading = 0;
    m.aveCharWidth = h / 2;
    m.maxCharWidth = h;
    return m;
}

inline DevSize syntheticTextExtent(const FontRequest& font, std::u16string_view text)
{
    const TextMetrics m = syntheticTextMetrics(font);
    return DevSize{int32_t(std::min<int64_t>(int64_t(m.aveCharWidth) * int64_t(text.size()), 0x7FFFFFFF)),
                   m.height};
}

}  // namespace drawfilter::platform
