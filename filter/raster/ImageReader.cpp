/*
 * Unpacks a bitmap pixel to blue, green and red bytes and weighs them into one grey. Grey checks
 * the bounds before calling Colour, which does not check them itself.
 */
#include "ImageReader.h"

#include "GBitmap.h"

ImageReader::ImageReader(const GBitmap& b)
{
    // Width and height stay 0 here, so Inside is false everywhere and Grey never reads the null
    // pixel pointer.
    if (!b.HasImage())
        return;
    const DibHeader* h = reinterpret_cast<const DibHeader*>(b.Info());
    m_px = b.Pixels();
    m_table = b.Info() + h->biSize;
    m_w = b.ImageWidth();
    m_h = b.ImageHeight();
    m_bits = h->biBitCount;
    m_row = int64_t(DibRowBytes(m_bits, m_w));
    m_vision = b.vision == 1;
    m_invert = b.invert == 1;
}

void ImageReader::Colour(int64_t x, int64_t y, uint8_t& b, uint8_t& g, uint8_t& r) const
{
    const uint8_t* row = m_px + y * m_row;
    const uint8_t* e;
    switch (m_bits) {
    case 1:
        // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
        e = Entry((row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        e = Entry((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
        break;
    case 8:
        e = Entry(row[x]);
        break;
    case 16: {
        const unsigned v = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
        // Five bits times 8 reach at most 248, so full white gives grey 248.
        r = uint8_t(((v >> 10) & 31) * 8);
        g = uint8_t(((v >> 5) & 31) * 8);
        b = uint8_t((v & 31) * 8);
        return;
    }
    case 24:
        e = row + 3 * x;
        break;
    case 32:
        e = row + 4 * x;
        break;
    default:
        b = g = r = 255;
        return;
    }
    b = e[0];
    g = e[1];
    r = e[2];
}

uint8_t ImageReader::Grey(int64_t x, int64_t y) const
{
    if (!Inside(x, y))
        return m_invert ? 0 : 255;
    uint8_t b, g, r;
    Colour(x, y, b, g, r);
    int grey = (59 * g + 30 * r + 11 * b) / 100;
    if (m_vision) {
        // 254 is kept for these pixels; other greys are held to 1 to 253, apart from the 0 or 255
        // answered outside the image.
        if ((m_bits == 8 && Byte8(x, y) == 254) || (r > 250 && g < 5 && b < 5))
            return 254;
        if (grey == 0)
            grey = 1;
        else if (grey > 253)
            grey = 253;
    }
    return uint8_t(grey);
}
