/*
 * Lays out the head of a line record, with the points stored straight behind it. The lead settings
 * are not contiguous here: types and radii come after the point count, the others before it, so
 * code has to go by field name and not copy them as one block. The assertions pin the offsets of
 * the stored format.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of a line (type 11): the common part, the line's head of 176 bytes,
// then point_count points of 32 bytes.
struct FlatLineRecord {
    // The common part ends at 2424; adding the 176 bytes of the line's own head gives 2600.
    FlatGraphRecord common;
    uint32_t work_method;        // 2424
    uint32_t line_type;
    double blank_length;         // 2432
    double segment_length;       // 2440
    uint32_t drill_time;         // 2448
    uint32_t Smooth_Dash;
    uint32_t CornerKP;           // 2456
    uint32_t reserved2460;
    double FitError;             // 2464
    double FitLenError;          // 2472
    uint32_t SetSelfCorner;      // 2480
    // Shares an 8-byte slot with SetSelfCorner, which puts it at 2484 and keeps overlap_length
    // aligned at 2488.
    uint32_t auto_lead;
    double overlap_length;       // 2488
    double head_lead_length;     // 2496
    double tail_lead_length;     // 2504
    uint32_t head_lead;          // 2512
    uint32_t tail_lead;
    uint32_t auto_angle;         // 2520
    // Covers 2524 to 2531, so lead_method lands at 2532 and the angles after it on a multiple of
    // 8.
    uint32_t reserved2524[2];
    uint32_t lead_method;        // 2532
    double head_lead_angle;      // 2536
    double tail_lead_angle;      // 2544
    uint32_t reserved2552;
    // Number of 32-byte points behind the head: with 3 points the record takes 2600 + 3 * 32 =
    // 2696 bytes.
    uint32_t point_count;        // 2556
    uint32_t reserved1;          // 2560
    uint32_t reserved2;
    uint32_t head_lead_type;     // 2568
    uint32_t tail_lead_type;
    double head_lead_redius;     // 2576
    double tail_lead_redius;     // 2584
    uint32_t CustomizeFlag;      // 2592
    // Without this word the fields would end at 2596; it makes the rounding up to 2600, where the
    // first point starts, explicit.
    uint32_t reserved2596;
};
static_assert(sizeof(FlatLineRecord) == 2600, "line head is 2600 bytes");
static_assert(offsetof(FlatLineRecord, work_method) == 2424, "work_method at 2424");
static_assert(offsetof(FlatLineRecord, blank_length) == 2432, "blank_length at 2432");
static_assert(offsetof(FlatLineRecord, drill_time) == 2448, "drill_time at 2448");
static_assert(offsetof(FlatLineRecord, CornerKP) == 2456, "CornerKP at 2456");
static_assert(offsetof(FlatLineRecord, FitError) == 2464, "FitError at 2464");
static_assert(offsetof(FlatLineRecord, SetSelfCorner) == 2480, "SetSelfCorner at 2480");
static_assert(offsetof(FlatLineRecord, auto_lead) == 2484, "auto_lead at 2484");
static_assert(offsetof(FlatLineRecord, overlap_length) == 2488, "overlap_length at 2488");
static_assert(offsetof(FlatLineRecord, head_lead) == 2512, "head_lead at 2512");
static_assert(offsetof(FlatLineRecord, auto_angle) == 2520, "auto_angle at 2520");
static_assert(offsetof(FlatLineRecord, lead_method) == 2532, "lead_method at 2532");
static_assert(offsetof(FlatLineRecord, head_lead_angle) == 2536, "head_lead_angle at 2536");
static_assert(offsetof(FlatLineRecord, point_count) == 2556, "point_count at 2556");
static_assert(offsetof(FlatLineRecord, reserved1) == 2560, "reserved1 at 2560");
static_assert(offsetof(FlatLineRecord, head_lead_type) == 2568, "head_lead_type at 2568");
static_assert(offsetof(FlatLineRecord, head_lead_redius) == 2576, "head_lead_redius at 2576");
static_assert(offsetof(FlatLineRecord, CustomizeFlag) == 2592, "CustomizeFlag at 2592");

// 2600 + 32 = 2632 bytes, which is more than sizeof(FlatLineRecord); a buffer for the defaults has
// to be sized by this constant.
constexpr uint32_t kFlatLineInitSize = sizeof(FlatLineRecord) + sizeof(FlatPoint);   // a line record with one point
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatLineRecord(uint8_t* rec);
