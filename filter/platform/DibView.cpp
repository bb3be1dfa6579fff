/*
 * Decodes a bitmap in caller-owned memory, pixel by pixel, into an RGB image. The conversion
 * checks validity once; the single-pixel read checks neither layout nor coordinates, so direct
 * callers must. The memory has to hold every padded row.
 */
#include "DibView.h"

namespace drawfilter::platform {

bool DibView::valid() const
{
    if (width <= 0 || height <= 0 || !bits || int64_t(width) * height > DibImage::kMaxPixels)
        return false;
    return bitCount == 24 || ((bitCount == 1 || bitCount == 8) && table);
}

ColorRef DibView::pixel(int32_t x, int32_t y) const
{
    const int64_t stride = ((int64_t(width) * bitCount + 31) / 32) * 4;
    // Rows are stored bottom first: with height 3, y = 0 reads stored row 2.
    const uint8_t* row = bits + int64_t(height - 1 - y) * stride;
    uint32_t index;
    if (bitCount == 24)
        return rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    if (bitCount == 1)
        index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    else
        index = row[x];
    if (index >= tableEntries)
        return 0;
    const uint8_t* e = table + 4 * index;
    return rgb(e[2], e[1], e[0]);
}

DibImage DibView::toImage() const
{
    if (!valid())
        return DibImage();
    DibImage img(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            img.setPixel(x, y, pixel(x, y));
    return img;
}

}  // namespace drawfilter::platform
