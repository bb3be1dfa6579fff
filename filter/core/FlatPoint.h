#pragma once
#include <cstdint>

// A point inside a FLAT record: x, y, z, strength, 4 reserved bytes.
struct FlatPoint {
    double x;
    double y;
    double z;
    uint32_t strength;
    uint32_t reserved;
};
static_assert(sizeof(FlatPoint) == 32, "FLAT point is 32 bytes");
