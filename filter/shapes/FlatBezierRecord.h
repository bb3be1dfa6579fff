#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Head of a Bézier curve's record (type 5, and type 16 for the newer curve, which
// shares the layout): the common part and the point count; the points follow,
// 32 bytes each.
struct FlatBezierRecord {
    FlatGraphRecord common;
    uint32_t point_count;        // 2424
    uint32_t reserved2428;
};
static_assert(sizeof(FlatBezierRecord) == 2432, "curve head is 2432 bytes");
static_assert(offsetof(FlatBezierRecord, point_count) == 2424, "point_count at 2424");
