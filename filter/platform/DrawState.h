#pragma once
// What a drawing context keeps from one call to the next: the selected pen, brush and
// font, the text settings, the clip, the mapping and the current position.
#include <algorithm>
#include <optional>

#include "DrawTypes.h"
#include "FontTypes.h"

namespace drawfilter::platform {

struct DrawState {
    Pen pen;
    Brush brush{false, 0xFFFFFF};
    FontRequest font;
    ColorRef textColor = 0;
    ColorRef bkColor = 0xFFFFFF;
    BackgroundMode bkMode = BackgroundMode::Opaque;
    TextAlign align = TextAlign::Top;
    std::optional<DevRect> clip;
    Mapping mapping;
    DevPoint pos;

    // The surface of the given size cut to the clip; empty when nothing is left.
    DevRect clipBounds(int32_t width, int32_t height) const
    {
        DevRect r{0, 0, width, height};
        if (clip) {
            r.left = std::max(r.left, clip->left);
            r.top = std::max(r.top, clip->top);
            r.right = std::min(r.right, clip->right);
            r.bottom = std::min(r.bottom, clip->bottom);
        }
        return r.empty() ? DevRect{} : r;
    }
};

}  // namespace drawfilter::platform
