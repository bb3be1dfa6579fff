#pragma once
// An RGB pixel buffer (top row first) with a BMP/DIB reader and writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DrawTypes.h"

namespace drawfilter::platform {

class DibImage {
public:
    DibImage() = default;
    // Sizes that are negative or too large give an empty image.
    DibImage(int32_t width, int32_t height, ColorRef fill = 0xFFFFFF);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    bool contains(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    // Outside the image: pixel() answers 0 and setPixel() does nothing.
    ColorRef pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, ColorRef color);
    void fill(ColorRef color);
    // Three bytes per pixel in the order R, G, B, rows top to bottom.
    const std::vector<uint8_t>& rgb() const { return m_rgb; }

    // Reads an uncompressed BMP file image (1, 4, 8, 24 or 32 bits per pixel,
    // bottom-up or top-down). False on anything malformed or truncated.
    static bool readBmp(const uint8_t* data, std::size_t size, DibImage* out);
    // A 24-bit bottom-up BMP file image.
    std::vector<uint8_t> toBmp() const;

    static bool loadBmpFile(const std::string& path, DibImage* out);
    bool saveBmpFile(const std::string& path) const;

    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_rgb;
};

}  // namespace drawfilter::platform
