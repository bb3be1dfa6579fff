/*
 * Fixes the byte layout of an array's head, which GArray reads and writes by field offset instead
 * of through a struct pointer. The offsets are a storage format, so the reserved fields hold
 * places that must not close up, and the assertions stop the build if a change moves a field.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Head of an array's record (type 3): the common part and the array's settings,
// 2744 bytes; main_count main members and leftover_count leftover members follow.
struct FlatArrayRecord {
    FlatGraphRecord common;
    // Each point takes 32 bytes: 2424 + 4 * 32 = 2552, where the centre starts.
    FlatPoint adjust[4];         // 2424
    FlatPoint center;            // 2552
    uint32_t row;                // 2584
    uint32_t column;
    double row_interval;         // 2592
    double column_interval;      // 2600
    double row_mismatch;         // 2608
    double column_mismatch;      // 2616
    uint32_t row_xmirror;        // 2624
    uint32_t row_ymirror;
    uint32_t column_xmirror;     // 2632
    uint32_t column_ymirror;
    double feed_height;          // 2640
    uint32_t coord_type;         // 2648
    // GArray::FromFlat splits the members by this count alone: with 2 here and three members
    // stored, the first two are main and the third is a leftover. It does not read leftover_count.
    uint32_t main_count;         // 2652
    uint32_t leftover_count;     // 2656
    uint32_t reserved2660;
    double Array_offset[3];      // 2664
    uint32_t Array_firstCut;     // 2688
    uint32_t reserved2692;
    double unit;                 // 2696
    // Nine words of 4 bytes: 2704 + 36 = 2740.
    uint32_t reserved2704[9];
    uint32_t CopyLeftOver;       // 2740
};
static_assert(sizeof(FlatArrayRecord) == 2744, "array head is 2744 bytes");
static_assert(offsetof(FlatArrayRecord, adjust) == 2424, "adjust at 2424");
static_assert(offsetof(FlatArrayRecord, center) == 2552, "center at 2552");
static_assert(offsetof(FlatArrayRecord, row) == 2584, "row at 2584");
static_assert(offsetof(FlatArrayRecord, row_interval) == 2592, "row_interval at 2592");
static_assert(offsetof(FlatArrayRecord, row_xmirror) == 2624, "row_xmirror at 2624");
static_assert(offsetof(FlatArrayRecord, feed_height) == 2640, "feed_height at 2640");
static_assert(offsetof(FlatArrayRecord, coord_type) == 2648, "coord_type at 2648");
static_assert(offsetof(FlatArrayRecord, main_count) == 2652, "main_count at 2652");
static_assert(offsetof(FlatArrayRecord, Array_offset) == 2664, "Array_offset at 2664");
static_assert(offsetof(FlatArrayRecord, Array_firstCut) == 2688, "Array_firstCut at 2688");
static_assert(offsetof(FlatArrayRecord, unit) == 2696, "unit at 2696");
static_assert(offsetof(FlatArrayRecord, CopyLeftOver) == 2740, "CopyLeftOver at 2740");
