#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Fixed part of a hatch fill's record (type 9): the common part and the
// fill's settings, 2456 bytes; edge_count edges (FlatDotEdge) follow.
struct FlatFillRecord {
    FlatGraphRecord common;
    uint32_t sweep_dir;          // 2424
    uint32_t reserved2428;
    double sweep_prec;           // 2432
    double ascent;               // 2440
    uint32_t start_corner;       // 2448
    uint32_t edge_count;         // 2452
};
static_assert(sizeof(FlatFillRecord) == 2456, "fill head is 2456 bytes");
static_assert(offsetof(FlatFillRecord, sweep_dir) == 2424, "sweep_dir at 2424");
static_assert(offsetof(FlatFillRecord, sweep_prec) == 2432, "sweep_prec at 2432");
static_assert(offsetof(FlatFillRecord, ascent) == 2440, "ascent at 2440");
static_assert(offsetof(FlatFillRecord, start_corner) == 2448, "start_corner at 2448");
static_assert(offsetof(FlatFillRecord, edge_count) == 2452, "edge_count at 2452");
