/*
 * Reads and writes integers, doubles and points at byte offsets of a raw record; the caller must
 * keep offset plus field size inside the buffer.
 */
#pragma once
#include <cstdint>
#include <cstring>

#include "filter/core/GPoint.h"

// Little-endian field access inside FLAT records (the host is little-endian).
namespace shaperec {
// memcpy lets the offset be unaligned.
inline uint32_t U32(const uint8_t* r, uint32_t off) { uint32_t v; std::memcpy(&v, r + off, 4); return v; }
inline double F64(const uint8_t* r, uint32_t off) { double v; std::memcpy(&v, r + off, 8); return v; }
inline void PutU32(uint8_t* r, uint32_t off, uint32_t v) { std::memcpy(r + off, &v, 4); }
inline void PutF64(uint8_t* r, uint32_t off, double v) { std::memcpy(r + off, &v, 8); }
inline GPoint Point(const uint8_t* r, uint32_t off)
{
    // A point takes 28 bytes: at offset 100, x, y, z and strength lie at 100, 108, 116 and 124.
    return GPoint(F64(r, off), F64(r, off + 8), F64(r, off + 16), U32(r, off + 24));
}
inline void PutPoint(uint8_t* r, uint32_t off, const GPoint& p)
{
    PutF64(r, off, p.x);
    PutF64(r, off + 8, p.y);
    PutF64(r, off + 16, p.z);
    PutU32(r, off + 24, p.strength);
}
} // namespace shaperec
