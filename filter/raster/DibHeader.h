#pragma once
#include <cstddef>
#include <cstdint>

// The 40-byte Windows DIB information header, as it lies in a BMP file and in a
// bitmap record; longer headers (V4, V5) begin with the same fields.
struct DibHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40, "DIB header is 40 bytes");
static_assert(offsetof(DibHeader, biBitCount) == 14, "bit count at 14");
static_assert(offsetof(DibHeader, biClrUsed) == 32, "used colours at 32");

// Compression codes that store the pixels as plain rows.
constexpr uint32_t kDibRgb = 0;
constexpr uint32_t kDibBitfields = 3;

// Bytes of one stored row: ((bits x width + 31) / 32) x 4, in 64 bits.
inline uint64_t DibRowBytes(uint32_t bits, int64_t width)
{
    return ((uint64_t(bits) * uint64_t(width) + 31) / 32) * 4;
}

// Colour-table entries that the bitmap keeps for a bit count: 2^bits up to 8 bits.
inline uint32_t DibTableEntries(uint32_t bits) { return bits <= 8 ? (1u << bits) : 0u; }
