/*
 * Supplies the parts of a drawing context that can be built on its virtual primitives: coordinate
 * mapping and two bitmap copies. A packed DIB becomes an RGB image first and then goes through
 * stretchImage; the colour-keyed copy sends single pixels to setPixel.
 */
#include "DrawContext.h"

#include "DibImage.h"
#include "DibView.h"

#include <cmath>
#include <limits>

namespace drawfilter::platform {

DrawContext::~DrawContext() = default;

// Converting NaN or an out-of-range double to int32_t is undefined, so NaN gives 0 and the rest
// stops at the limits. Halves round away from zero: 2.5 gives 3.
static int32_t clampToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::lround(v));
}

DevPoint DrawContext::logicalToDevice(DevPoint p) const
{
    const Mapping m = mapping();
    return DevPoint{clampToInt(p.x * m.scaleX + m.offsetX), clampToInt(p.y * m.scaleY + m.offsetY)};
}

void DrawContext::stretchDib(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibView& dib)
{
    const DibImage img = dib.toImage();
    if (!img.empty())
        stretchImage(dstX, dstY, dstW, dstH, img, 0, 0, img.width(), img.height());
}

void DrawContext::transparentCopy(int32_t dstX, int32_t dstY, int32_t w, int32_t h, const DibImage& src,
                                  ColorRef transparent)
{
    const DevRect clip = clipBounds();
    for (int32_t y = 0; y < h && y < src.height(); ++y) {
        // 64 bits keep a large offset from overflowing; whatever passes the clip test fits int32_t
        // again.
        const int64_t ty = int64_t(dstY) + y;
        if (ty < clip.top || ty >= clip.bottom)
            continue;
        for (int32_t x = 0; x < w && x < src.width(); ++x) {
            const int64_t tx = int64_t(dstX) + x;
            const ColorRef c = src.pixel(x, y);
            if (tx >= clip.left && tx < clip.right && c != transparent)
                setPixel(int32_t(tx), int32_t(ty), c);
        }
    }
}

}  // namespace drawfilter::platform
