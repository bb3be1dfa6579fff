#pragma once
#include <cstdint>

// The two words that open the tail of every dot-pattern record (lattice, light guide).
struct FlatDotPatternHead {
    uint32_t start_corner;
    uint32_t work_mode;
};
static_assert(sizeof(FlatDotPatternHead) == 8, "dot-pattern head is 8 bytes");
