#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatPoint.h"

// One outline edge as a fill or lattice record stores it after its fixed part.
struct FlatDotEdge {
    FlatPoint start;
    FlatPoint end;
    uint32_t tag;
    uint32_t reserved;
};
static_assert(sizeof(FlatDotEdge) == 72, "a stored edge is 72 bytes");
static_assert(offsetof(FlatDotEdge, end) == 32, "end at 32");
static_assert(offsetof(FlatDotEdge, tag) == 64, "tag at 64");
