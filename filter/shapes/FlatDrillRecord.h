#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of a drill point (type 7): the common part and the drill's tail, 2464 bytes.
struct FlatDrillRecord {
    FlatGraphRecord common;
    FlatPoint center;            // 2424
    uint32_t delay_time;         // 2456
    uint32_t reserved2460;
};
static_assert(sizeof(FlatDrillRecord) == 2464, "drill record is 2464 bytes");
static_assert(offsetof(FlatDrillRecord, center) == 2424, "center at 2424");
static_assert(offsetof(FlatDrillRecord, delay_time) == 2456, "delay_time at 2456");

constexpr uint32_t kFlatDrillSize = sizeof(FlatDrillRecord);
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatDrillRecord(uint8_t* rec);
