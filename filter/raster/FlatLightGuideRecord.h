#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"
#include "FlatDotPatternHead.h"

// Fixed part of a light-guide plate's record (type 17): the common part and the
// plate's settings, 2624 bytes. Points of 32 bytes follow: two per edge, then
// the points of the seven curves in the order of curve_counts.
struct FlatLightGuideRecord {
    FlatGraphRecord common;
    FlatDotPatternHead head;     // 2424
    FlatPoint center;            // 2432
    double width;                // 2464
    double height;               // 2472
    double sizex;                // 2480
    double sizey;                // 2488
    double intervalx;            // 2496
    double intervaly;            // 2504
    uint32_t row_mismatch;       // 2512
    uint32_t column_mismatch;
    uint32_t areas[9];           // 2520: ld, dc, rd, lc, c, rc, lu, uc, ru
    uint32_t can_circle;         // 2556
    double radius;               // 2560
    double size;                 // 2568
    double blank;                // 2576
    double interval;             // 2584
    uint32_t edge_count;         // 2592
    uint32_t curve_counts[7];    // 2596: sizex, sizey, intervalx, intervaly, size, blank, interval
};
static_assert(sizeof(FlatLightGuideRecord) == 2624, "light-guide head is 2624 bytes");
static_assert(offsetof(FlatLightGuideRecord, head) == 2424, "head at 2424");
static_assert(offsetof(FlatLightGuideRecord, center) == 2432, "center at 2432");
static_assert(offsetof(FlatLightGuideRecord, width) == 2464, "width at 2464");
static_assert(offsetof(FlatLightGuideRecord, sizex) == 2480, "sizex at 2480");
static_assert(offsetof(FlatLightGuideRecord, intervalx) == 2496, "intervalx at 2496");
static_assert(offsetof(FlatLightGuideRecord, row_mismatch) == 2512, "row_mismatch at 2512");
static_assert(offsetof(FlatLightGuideRecord, areas) == 2520, "areas at 2520");
static_assert(offsetof(FlatLightGuideRecord, can_circle) == 2556, "can_circle at 2556");
static_assert(offsetof(FlatLightGuideRecord, radius) == 2560, "radius at 2560");
static_assert(offsetof(FlatLightGuideRecord, interval) == 2584, "interval at 2584");
static_assert(offsetof(FlatLightGuideRecord, edge_count) == 2592, "edge_count at 2592");
static_assert(offsetof(FlatLightGuideRecord, curve_counts) == 2596, "curve counts at 2596");
