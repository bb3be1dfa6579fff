#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of a delay (type 18): the common part and the delay's tail, 2440 bytes.
struct FlatDelayRecord {
    FlatGraphRecord common;
    uint32_t delay_time;         // 2424
    uint32_t reserved2428;
    double reserved2432;         // 100 in a fresh record, never read
};
static_assert(sizeof(FlatDelayRecord) == 2440, "delay record is 2440 bytes");
static_assert(offsetof(FlatDelayRecord, delay_time) == 2424, "delay_time at 2424");
static_assert(offsetof(FlatDelayRecord, reserved2432) == 2432, "reserved2432 at 2432");

constexpr uint32_t kFlatDelaySize = sizeof(FlatDelayRecord);
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatDelayRecord(uint8_t* rec);
