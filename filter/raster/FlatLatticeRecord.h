/*
 * Fixes the byte layout of a lattice record, with the offsets checked at compile time. The
 * reserved words bring the eight-byte fields behind them onto multiples of eight, so the layout
 * has no hidden padding. Moving, adding or resizing a field shifts everything after it and breaks
 * the reading of stored records.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"
#include "FlatDotPatternHead.h"

// Fixed part of a lattice's record (type 15): the common part and the lattice's
// settings, 2688 bytes; edge_count edges (FlatDotEdge) follow.
struct FlatLatticeRecord {
    FlatGraphRecord common;
    FlatDotPatternHead head;         // 2424
    uint32_t sweep_dir;              // 2432
    // Fills 2436 to 2439, so that the doubles start at 2440, a multiple of eight.
    uint32_t reserved2436;
    // The run ends with center_offset_y at 2440 + 8 * 14 = 2552; the assert on that field catches
    // a double added to or dropped from the run.
    double sweep_prec;               // 2440: the first of fifteen doubles in a row
    double speck_width_base;
    double speck_height_base;
    double speck_width_grads;
    double speck_height_grads;
    double urow_interval_base;       // 2480
    double urow_interval_grads;
    double drow_interval_base;
    double drow_interval_grads;
    double lcolumn_interval_base;    // 2512
    double lcolumn_interval_grads;
    double rcolumn_interval_base;
    double rcolumn_interval_grads;
    double center_offset_x;          // 2544
    double center_offset_y;          // 2552
    uint32_t row_mismatch;           // 2560
    uint32_t column_mismatch;
    uint32_t can_circle;             // 2568
    uint32_t reserved2572;
    // Takes 32 bytes, which puts radius at 2576 + 32 = 2608.
    FlatPoint center;                // 2576
    double radius;                   // 2608
    double rotate;                   // 2616
    uint32_t edge;                   // 2624
    uint32_t reserved2628;
    double blank_base;               // 2632: the first of six ring doubles in a row
    double blank_grads;
    double speck_base;
    double speck_grads;
    double interval_base;
    double interval_grads;           // 2672
    uint32_t edge_count;             // 2680
    // Rounds the size up to 2688, a multiple of eight; edge n then starts at 2688 + 72 n and its
    // doubles stay aligned.
    uint32_t reserved2684;
};
static_assert(sizeof(FlatLatticeRecord) == 2688, "lattice head is 2688 bytes");
static_assert(offsetof(FlatLatticeRecord, head) == 2424, "head at 2424");
static_assert(offsetof(FlatLatticeRecord, sweep_dir) == 2432, "sweep_dir at 2432");
static_assert(offsetof(FlatLatticeRecord, sweep_prec) == 2440, "sweep_prec at 2440");
static_assert(offsetof(FlatLatticeRecord, center_offset_y) == offsetof(FlatLatticeRecord, sweep_prec) + 8 * 14,
              "fifteen doubles from sweep_prec");
static_assert(offsetof(FlatLatticeRecord, row_mismatch) == 2560, "row_mismatch at 2560");
static_assert(offsetof(FlatLatticeRecord, can_circle) == 2568, "can_circle at 2568");
static_assert(offsetof(FlatLatticeRecord, center) == 2576, "center at 2576");
static_assert(offsetof(FlatLatticeRecord, radius) == 2608, "radius at 2608");
static_assert(offsetof(FlatLatticeRecord, edge) == 2624, "edge at 2624");
static_assert(offsetof(FlatLatticeRecord, blank_base) == 2632, "blank_base at 2632");
static_assert(offsetof(FlatLatticeRecord, interval_grads) == offsetof(FlatLatticeRecord, blank_base) + 8 * 5,
              "six ring doubles from blank_base");
static_assert(offsetof(FlatLatticeRecord, edge_count) == 2680, "edge_count at 2680");
