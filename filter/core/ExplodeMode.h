#pragma once
#include <cstdint>

// The mode mask of an explode: which form of an object the caller asks for.
// An object answers a mode that shares a bit with its stored explode mask and
// hands on a copy of itself otherwise. Sums of bits, and values outside the
// named ones, are carried as they came.
enum class ExplodeMode : uint32_t {
    None = 0,
    Generate = 0x01,  // build the object's own generated geometry (array copies, dots, hatch)
    Flatten = 0x02,   // the cutting geometry a drawing flattens into
    Expand = 0x04,    // an array's copies straight into the target, its cache untouched
    Solid = 0x08,     // the bit a solid polyline answers
    Lines = 0x10,     // output as polylines: scan, hatch and dot lines
    Exact = 0x20,     // exact copies of solid polylines, dot lines split at moves, one-bit rasters
    Grey = 0x40,      // a bitmap's processed grey raster
    Machine = 0x80,   // output as polylines, as Lines
    Output = 0xF0,    // every output bit
};

constexpr uint32_t BitsOf(ExplodeMode m) { return static_cast<uint32_t>(m); }
// A mode as the host or a record gives it; any value is kept.
constexpr ExplodeMode ExplodeModeFrom(uint32_t bits) { return static_cast<ExplodeMode>(bits); }

constexpr ExplodeMode operator|(ExplodeMode a, ExplodeMode b) { return ExplodeModeFrom(BitsOf(a) | BitsOf(b)); }
constexpr ExplodeMode operator&(ExplodeMode a, ExplodeMode b) { return ExplodeModeFrom(BitsOf(a) & BitsOf(b)); }

// True when the two share a bit.
constexpr bool Shares(ExplodeMode a, ExplodeMode b) { return (BitsOf(a) & BitsOf(b)) != 0; }
