#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of an ellipse or arc (type 8): the common part and the arc's tail, 2504 bytes.
struct FlatArcRecord {
    FlatGraphRecord common;
    FlatPoint center;            // 2424
    double radius_a;             // 2456
    double radius_b;             // 2464
    double rotate;               // 2472
    double begin;                // 2480
    double end;                  // 2488
    uint32_t deasil;             // 2496
    uint32_t CustomizeFlag;      // 2500
};
static_assert(sizeof(FlatArcRecord) == 2504, "arc record is 2504 bytes");
static_assert(offsetof(FlatArcRecord, center) == 2424, "center at 2424");
static_assert(offsetof(FlatArcRecord, radius_a) == 2456, "radius_a at 2456");
static_assert(offsetof(FlatArcRecord, rotate) == 2472, "rotate at 2472");
static_assert(offsetof(FlatArcRecord, begin) == 2480, "begin at 2480");
static_assert(offsetof(FlatArcRecord, end) == 2488, "end at 2488");
static_assert(offsetof(FlatArcRecord, deasil) == 2496, "deasil at 2496");
static_assert(offsetof(FlatArcRecord, CustomizeFlag) == 2500, "CustomizeFlag at 2500");

constexpr uint32_t kFlatArcSize = sizeof(FlatArcRecord);
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatArcRecord(uint8_t* rec);
