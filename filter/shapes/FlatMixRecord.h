/*
 * Lays out the head of a mixed group's record, a mode word followed by the full set of lead
 * settings. The leads are named as in LeadParams so that the shared lead templates work on it,
 * though their order differs from the line and path heads.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Head of a mixed group's record (type 19): the common part, the group mode and
// the leads, 2520 bytes; the member records follow.
struct FlatMixRecord {
    FlatGraphRecord common;
    uint32_t MixGroupMode;       // 2424
    uint32_t reserved2428;
    uint32_t auto_lead;          // 2432
    uint32_t head_lead;
    uint32_t tail_lead;          // 2440
    uint32_t head_lead_type;
    uint32_t tail_lead_type;     // 2448
    // Keeps the doubles that follow on a multiple of 8: 2452 + 4 = 2456.
    uint32_t reserved2452;
    double head_lead_length;     // 2456
    double tail_lead_length;     // 2464
    double head_lead_redius;     // 2472
    double tail_lead_redius;     // 2480
    double head_lead_angle;      // 2488
    double tail_lead_angle;      // 2496
    uint32_t auto_angle;         // 2504
    uint32_t lead_method;        // 2508
    // Ends the head at 2512 + 8 = 2520, where the first member record starts. Unlike the array's
    // head, this tail carries no member count.
    double overlap_length;       // 2512
};
static_assert(sizeof(FlatMixRecord) == 2520, "mix head is 2520 bytes");
static_assert(offsetof(FlatMixRecord, MixGroupMode) == 2424, "MixGroupMode at 2424");
static_assert(offsetof(FlatMixRecord, auto_lead) == 2432, "auto_lead at 2432");
static_assert(offsetof(FlatMixRecord, tail_lead_type) == 2448, "tail_lead_type at 2448");
static_assert(offsetof(FlatMixRecord, head_lead_length) == 2456, "head_lead_length at 2456");
static_assert(offsetof(FlatMixRecord, head_lead_angle) == 2488, "head_lead_angle at 2488");
static_assert(offsetof(FlatMixRecord, auto_angle) == 2504, "auto_angle at 2504");
static_assert(offsetof(FlatMixRecord, lead_method) == 2508, "lead_method at 2508");
static_assert(offsetof(FlatMixRecord, overlap_length) == 2512, "overlap_length at 2512");
