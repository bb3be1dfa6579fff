#pragma once
// A packed device-independent bitmap held by its caller: rows bottom-up, each padded
// to 4 bytes, 1, 8 or 24 bits per pixel; up to 8 bits index a colour table of
// 4-byte entries (blue, green, red, reserved).
#include <cstdint>

#include "DibImage.h"
#include "DrawTypes.h"

namespace drawfilter::platform {

struct DibView {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 8;
    const uint8_t* table = nullptr;
    uint32_t tableEntries = 0;
    const uint8_t* bits = nullptr;

    bool valid() const;
    // The colour of pixel (x, y), y counted from the top; black for an index past the table.
    ColorRef pixel(int32_t x, int32_t y) const;
    // The whole bitmap as an RGB image (top row first); empty when not valid.
    DibImage toImage() const;
};

}  // namespace drawfilter::platform
