#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of a regular polygon (type 12): the common part and the polygon's tail, 2480 bytes.
struct FlatPolygonRecord {
    FlatGraphRecord common;
    FlatPoint center;            // 2424
    uint32_t edge;               // 2456
    uint32_t reserved2460;
    double radius;               // 2464
    double rotate;               // 2472
};
static_assert(sizeof(FlatPolygonRecord) == 2480, "polygon record is 2480 bytes");
static_assert(offsetof(FlatPolygonRecord, center) == 2424, "center at 2424");
static_assert(offsetof(FlatPolygonRecord, edge) == 2456, "edge at 2456");
static_assert(offsetof(FlatPolygonRecord, radius) == 2464, "radius at 2464");
static_assert(offsetof(FlatPolygonRecord, rotate) == 2472, "rotate at 2472");

constexpr uint32_t kFlatPolygonSize = sizeof(FlatPolygonRecord);
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatPolygonRecord(uint8_t* rec);
