#pragma once
#include <cstdint>

class GBitmap;

// Pixel access to a bitmap's image with the header read once: width, height, bit
// count, row size and colour table. Reads outside the image answer white.
class ImageReader {
public:
    explicit ImageReader(const GBitmap& bitmap);
    int32_t Width() const { return m_w; }
    int32_t Height() const { return m_h; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_w && y < m_h; }
    // Blue, green, red of a pixel inside the image.
    void Colour(int64_t x, int64_t y, uint8_t& b, uint8_t& g, uint8_t& r) const;
    // The image byte of an 8-bit pixel (for the marker test), else -1.
    int Byte8(int64_t x, int64_t y) const { return m_bits == 8 ? m_px[y * m_row + x] : -1; }
    // The grey of a pixel with the bitmap's vision and invert rules.
    uint8_t Grey(int64_t x, int64_t y) const;

private:
    const uint8_t* Entry(uint32_t i) const { return m_table + 4 * i; }

    const uint8_t* m_px = nullptr;
    const uint8_t* m_table = nullptr;
    int64_t m_row = 0;
    int32_t m_w = 0;
    int32_t m_h = 0;
    uint32_t m_bits = 0;
    bool m_vision = false;
    bool m_invert = false;
};
