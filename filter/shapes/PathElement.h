#pragma once
#include <cstddef>
#include <cstdint>

// One element of a general path, 64 bytes as in memory and in the FLAT record.
// Types 0 and 2 are arcs about the centre, 4 and 5 full circles through the start,
// every other type a straight segment.
struct PathElement {
    uint8_t direction;     // nonzero: an arc runs counter-clockwise
    uint8_t padding[3];
    uint32_t type;
    double start_x, start_y;
    double end_x, end_y;
    double center_x, center_y;
    double radius;

    void CopyFrom(const PathElement& o);
    bool IsFullCircle() const { return type == 4 || type == 5; }
    void Move(double dx, double dy);
    // Signed sweep from the start angle to the end angle in the element's direction.
    double Sweep() const;
    double Length() const;
};
static_assert(sizeof(PathElement) == 64, "a path element is 64 bytes");
static_assert(offsetof(PathElement, type) == 4, "type at 4");
static_assert(offsetof(PathElement, start_x) == 8, "start at 8");
static_assert(offsetof(PathElement, radius) == 56, "radius at 56");
