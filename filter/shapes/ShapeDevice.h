#pragma once
#include <cmath>
#include <cstdint>

#include "filter/platform/DrawContext.h"

// Conversion of model values into device integers. Values far outside any
// device (or not numbers at all) are pinned, so that no cast overflows and the
// context's own clipping keeps every pixel inside its bounds.
namespace shapedev {
constexpr double kLimit = 1073741824.0; // 2^30

inline int32_t Trunc(double v)
{
    if (std::isnan(v))
        return 0;
    if (v > kLimit)
        return int32_t(kLimit);
    if (v < -kLimit)
        return -int32_t(kLimit);
    return int32_t(v);
}

// Scaled device point: X = trunc(k x - ox + 0.5), Y = H - trunc(k y - oy + 0.5).
struct View {
    double k;
    double ox, oy;
    int32_t w, h;
    int32_t X(double x) const { return Trunc(k * x - ox + 0.5); }
    int32_t Y(double y) const { return h - Trunc(k * y - oy + 0.5); }
    // Whether the scaled box [x0,x1]x[y0,y1] overlaps the view, ends included.
    bool Sees(double x0, double y0, double x1, double y1) const
    {
        return !(k * x0 > ox + w || k * x1 < ox || k * y0 > oy + h || k * y1 < oy);
    }
};

inline drawfilter::platform::ColorRef GreyOf(uint32_t strength, uint32_t colour)
{
    if (strength >= kFullStrength)
        return colour;
    uint32_t g = 255 - uint32_t(std::floor(strength * 255.0 / kFullStrength));
    return drawfilter::platform::rgb(uint8_t(g), uint8_t(g), uint8_t(g));
}

inline drawfilter::platform::ColorRef Inverse(drawfilter::platform::ColorRef c)
{
    using namespace drawfilter::platform;
    uint8_t r = 255 - redOf(c), g = 255 - greenOf(c), b = 255 - blueOf(c);
    if (r == 128 && g == 128 && b == 128)
        return rgb(255, 255, 255);
    return rgb(r, g, b);
}
} // namespace shapedev
