/*
 * Keeps an RGB raster and converts it to and from BMP bytes. Loading gathers a file in memory and
 * hands it to the parser, which checks the header, palette and pixel sizes against the buffer
 * before it reads a pixel, then stores the colours through setPixel. Saving encodes the raster
 * into a byte vector and writes that to disk. The raster starts with the top row while BMP data
 * usually starts with the bottom one, so both directions reorder rows.
 */
#include "DibImage.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace drawfilter::platform {

namespace {

uint32_t rd16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void wr16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void wr32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

}  // namespace

DibImage::DibImage(int32_t width, int32_t height, ColorRef fillColor)
{
    // The product is taken in 64 bits because two int32_t sides can overflow 32. A rejected size
    // leaves both sides at 0, which is what empty() tests.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        return;
    m_width = width;
    m_height = height;
    m_rgb.resize(std::size_t(width) * std::size_t(height) * 3);
    fill(fillColor);
}

ColorRef DibImage::pixel(int32_t x, int32_t y) const
{
    if (!contains(x, y))
        return 0;
    // Pixels lie row after row, three bytes each: in an image 10 wide, pixel (2, 1) starts at (10
    // + 2) * 3 = 36.
    const uint8_t* p = &m_rgb[(std::size_t(y) * m_width + x) * 3];
    return platform::rgb(p[0], p[1], p[2]);
}

void DibImage::setPixel(int32_t x, int32_t y, ColorRef color)
{
    if (!contains(x, y))
        return;
    uint8_t* p = &m_rgb[(std::size_t(y) * m_width + x) * 3];
    p[0] = redOf(color);
    p[1] = greenOf(color);
    p[2] = blueOf(color);
}

void DibImage::fill(ColorRef color)
{
    for (std::size_t i = 0; i + 2 < m_rgb.size(); i += 3) {
        m_rgb[i] = redOf(color);
        m_rgb[i + 1] = greenOf(color);
        m_rgb[i + 2] = blueOf(color);
    }
}

// *out is assigned only after everything has been decoded, so a failed read leaves the caller's
// image as it was.
bool DibImage::readBmp(const uint8_t* data, std::size_t size, DibImage* out)
{
    if (!data || !out || size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = rd32(data + 10);
    const uint32_t headerSize = rd32(data + 14);
    if (headerSize < 12 || 14 + std::size_t(headerSize) > size)
        return false;
    const uint8_t* h = data + 14;
    int64_t width, height;
    uint32_t bpp, compression = 0, colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (headerSize == 12) {  // OS/2 core header
        width = rd16(h + 4);
        height = int16_t(rd16(h + 6));
        bpp = rd16(h + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40)
            return false;
        width = int32_t(rd32(h + 4));
        height = int32_t(rd32(h + 8));
        bpp = rd16(h + 14);
        compression = rd32(h + 16);
        colorsUsed = rd32(h + 32);
    }
    // BI_RGB, and BI_BITFIELDS only in the common 32-bit 8-8-8 layout.
    if (compression != 0 && !(compression == 3 && bpp == 32))
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    // A negative height marks rows stored top first. It is negated in 64 bits, where even the
    // lowest int32_t value has a positive counterpart.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
        return false;

    std::vector<ColorRef> palette;
    if (bpp <= 8) {
        // A count of 0 stands for the full palette of 2^bpp entries; a larger count is cut to
        // that, since no index can reach beyond it.
        uint32_t n = colorsUsed ? colorsUsed : (1u << bpp);
        if (n > (1u << bpp))
            n = 1u << bpp;
        const std::size_t palStart = 14 + std::size_t(headerSize);
        if (palStart + std::size_t(n) * paletteEntrySize > size)
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = data + palStart + i * paletteEntrySize;
            palette.push_back(platform::rgb(e[2], e[1], e[0]));
        }
    }
    // Rows are padded to 4 bytes: 5 pixels at 24 bits take 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes with one of padding.
    const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (pixelOffset > size || stride * std::size_t(height) > size - pixelOffset)
        return false;

    DibImage img(int32_t(width), int32_t(height), 0);
    if (img.empty())
        return false;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = data + pixelOffset + stride * std::size_t(row);
        const int32_t y = int32_t(topDown ? row : height - 1 - row);
        for (int64_t x = 0; x < width; ++x) {
            ColorRef c;
            if (bpp == 24 || bpp == 32) {
                const uint8_t* p = src + x * (bpp / 8);
                c = platform::rgb(p[2], p[1], p[0]);
            } else {
                const std::size_t bit = std::size_t(x) * bpp;
                const uint32_t byte = src[bit / 8];
                // The leftmost pixel sits in the highest bits: at 4 bpp, x = 2 starts at bit 8, so
                // byte 1 is shifted by 4; x = 3 uses the same byte with shift 0.
                const uint32_t shift = 8 - bpp - (bit % 8);
                const uint32_t index = (byte >> shift) & ((1u << bpp) - 1);
                c = index < palette.size() ? palette[index] : 0;
            }
            img.setPixel(int32_t(x), y, c);
        }
    }
    *out = std::move(img);
    return true;
}

std::vector<uint8_t> DibImage::toBmp() const
{
    std::vector<uint8_t> v;
    if (empty())
        return v;
    const std::size_t stride = ((std::size_t(m_width) * 24 + 31) / 32) * 4;
    const std::size_t imageSize = stride * std::size_t(m_height);
    v.reserve(54 + imageSize);
    v.push_back('B');
    v.push_back('M');
    wr32(v, uint32_t(54 + imageSize));
    wr32(v, 0);
    wr32(v, 54);
    wr32(v, 40);
    wr32(v, uint32_t(m_width));
    // A positive height announces bottom-up rows, so the loop below has to write the last row
    // first.
    wr32(v, uint32_t(m_height));
    wr16(v, 1);
    wr16(v, 24);
    wr32(v, 0);
    wr32(v, uint32_t(imageSize));
    wr32(v, 3780);  // 96 dpi
    wr32(v, 3780);
    wr32(v, 0);
    wr32(v, 0);
    for (int32_t y = m_height - 1; y >= 0; --y) {
        const uint8_t* p = &m_rgb[std::size_t(y) * m_width * 3];
        for (int32_t x = 0; x < m_width; ++x, p += 3) {
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
        }
        for (std::size_t pad = std::size_t(m_width) * 3; pad < stride; ++pad)
            v.push_back(0);
    }
    return v;
}

bool DibImage::loadBmpFile(const std::string& path, DibImage* out)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        // The limit covers the largest accepted image at 4 bytes per pixel plus 4096 bytes for
        // headers and palette, and keeps a huge file from filling memory.
        if (bytes.size() > std::size_t(kMaxPixels) * 4 + 4096)
            return false;
    }
    return readBmp(bytes.data(), bytes.size(), out);
}

bool DibImage::saveBmpFile(const std::string& path) const
{
    // Encoding comes before fopen because "wb" empties an existing file, which must not happen
    // when there is no image to write.
    const std::vector<uint8_t> bytes = toBmp();
    if (bytes.empty())
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

}  // namespace drawfilter::platform
