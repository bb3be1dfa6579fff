#include "DrawContext.h"

#include <cmath>
#include <limits>

namespace drawfilter::platform {

DrawContext::~DrawContext() = default;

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

}  // namespace drawfilter::platform
