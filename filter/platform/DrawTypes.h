#pragma once
// Value types shared by the drawing contexts.
#include <cstdint>

namespace drawfilter::platform {

// Colour value as the filter stores it: red in the low byte, then green, then blue.
using ColorRef = uint32_t;

constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr uint8_t redOf(ColorRef c) { return uint8_t(c & 0xFF); }
constexpr uint8_t greenOf(ColorRef c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t blueOf(ColorRef c) { return uint8_t((c >> 16) & 0xFF); }

enum class PenStyle : uint8_t { Solid, Dash, Dot, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;  // 0 and 1 both draw one pixel wide
    ColorRef color = 0;
};

struct Brush {
    bool hollow = true;  // the stock null brush: interiors stay untouched
    ColorRef color = 0xFFFFFF;
};

struct DevPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Device rectangle; right and bottom are exclusive, as everywhere in these contexts.
struct DevRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

struct DevSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

enum class FillMode : uint8_t { Alternate, Winding };
enum class BackgroundMode : uint8_t { Transparent, Opaque };
enum class TextAlign : uint8_t { Top, Baseline, Bottom };

// Logical-to-device mapping of a mapping context: device = logical * scale + offset, rounded.
struct Mapping {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

}  // namespace drawfilter::platform
