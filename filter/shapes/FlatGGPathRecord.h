/*
 * Describes the fixed head that precedes the elements of a path record. The lead fields carry the
 * same names as in LeadParams, so the templates in FlatLeadFields.h can find them by offset
 * whatever their order here. The reserved words keep each double on a multiple of 8 and belong to
 * the stored format.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Head of a general path's record (type 20): the common part, the leads, the
// centre and the element count; element_count elements of 64 bytes follow, then
// kFlatGGPathTrailer bytes.
struct FlatGGPathRecord {
    FlatGraphRecord common;
    uint32_t auto_lead;          // 2424
    uint32_t reserved2428;
    double overlap_length;       // 2432
    double head_lead_length;     // 2440
    double tail_lead_length;     // 2448
    uint32_t head_lead;          // 2456
    uint32_t tail_lead;
    uint32_t auto_angle;         // 2464
    // Two words, 2468 to 2475, put lead_method at 2476; that in turn leaves head_lead_angle
    // aligned at 2480.
    uint32_t reserved2468[2];
    uint32_t lead_method;        // 2476
    double head_lead_angle;      // 2480
    double tail_lead_angle;      // 2488
    uint32_t head_lead_type;     // 2496
    uint32_t tail_lead_type;
    double head_lead_redius;     // 2504
    double tail_lead_redius;     // 2512
    FlatPoint center;            // 2520
    uint32_t element_count;      // 2552
    // Rounds the head up to 2560, where the first element starts. A path of 3 elements takes 2560
    // + 3 * 64 + 8 = 2760 bytes.
    uint32_t reserved2556;
};
static_assert(sizeof(FlatGGPathRecord) == 2560, "path head is 2560 bytes");
static_assert(offsetof(FlatGGPathRecord, auto_lead) == 2424, "auto_lead at 2424");
static_assert(offsetof(FlatGGPathRecord, overlap_length) == 2432, "overlap_length at 2432");
static_assert(offsetof(FlatGGPathRecord, head_lead) == 2456, "head_lead at 2456");
static_assert(offsetof(FlatGGPathRecord, auto_angle) == 2464, "auto_angle at 2464");
static_assert(offsetof(FlatGGPathRecord, lead_method) == 2476, "lead_method at 2476");
static_assert(offsetof(FlatGGPathRecord, head_lead_angle) == 2480, "head_lead_angle at 2480");
static_assert(offsetof(FlatGGPathRecord, head_lead_type) == 2496, "head_lead_type at 2496");
static_assert(offsetof(FlatGGPathRecord, head_lead_redius) == 2504, "head_lead_redius at 2504");
static_assert(offsetof(FlatGGPathRecord, center) == 2520, "center at 2520");
static_assert(offsetof(FlatGGPathRecord, element_count) == 2552, "element_count at 2552");

// Zero bytes after the last element.
constexpr uint32_t kFlatGGPathTrailer = 8;
