/*
 * Lays out the complete record of a rectangle, which has no variable part: everything fits in 2880
 * bytes. Adjust points, nodes and centre are stored next to width, height and radius, so code that
 * changes one has to keep the others in step.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/FlatGraphRecord.h"

// Record of a rectangle (type 13): the common part and the rectangle's tail, 2880 bytes.
struct FlatRectangleRecord {
    FlatGraphRecord common;
    FlatPoint adjust[4];         // 2424
    // Eight points of 32 bytes: 2552 + 256 = 2808.
    FlatPoint node[8];           // 2552
    uint32_t start_node;         // 2808
    uint32_t reserved2812;
    FlatPoint center;            // 2816
    double width;                // 2848
    double height;               // 2856
    double radius;               // 2864
    uint32_t CircleToLine;       // 2872
    // A single byte, unlike the 4-byte flags around it; a 4-byte write here would also cover the
    // reserved bytes.
    uint8_t EnableCorner;        // 2876
    // Fills 2877 to 2879, so the record ends at 2880, a multiple of 8.
    uint8_t reserved2877[3];
};
static_assert(sizeof(FlatRectangleRecord) == 2880, "rectangle record is 2880 bytes");
static_assert(offsetof(FlatRectangleRecord, adjust) == 2424, "adjust at 2424");
static_assert(offsetof(FlatRectangleRecord, node) == 2552, "node at 2552");
static_assert(offsetof(FlatRectangleRecord, start_node) == 2808, "start_node at 2808");
static_assert(offsetof(FlatRectangleRecord, center) == 2816, "center at 2816");
static_assert(offsetof(FlatRectangleRecord, width) == 2848, "width at 2848");
static_assert(offsetof(FlatRectangleRecord, height) == 2856, "height at 2856");
static_assert(offsetof(FlatRectangleRecord, radius) == 2864, "radius at 2864");
static_assert(offsetof(FlatRectangleRecord, CircleToLine) == 2872, "CircleToLine at 2872");
static_assert(offsetof(FlatRectangleRecord, EnableCorner) == 2876, "EnableCorner at 2876");

constexpr uint32_t kFlatRectangleSize = sizeof(FlatRectangleRecord);
// Fills a buffer of the record's size with the defaults (every byte not set is 0).
uint8_t* InitFlatRectangleRecord(uint8_t* rec);
