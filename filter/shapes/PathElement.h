#pragma once
#include <cstddef>
#include <cstdint>

// The stored element types. The second of each pair is drawn and cut as the
// first; any other value is a straight segment too.
enum PathElementType : uint32_t {
    kPathArc = 0,          // a circular arc from the start to the end about the centre
    kPathSegment = 1,      // a straight segment from the start to the end
    kPathArcAlt = 2,
    kPathSegmentAlt = 3,
    kPathCircle = 4,       // a full circle that begins and ends at the start
    kPathCircleAlt = 5,
};

// One element of a general path, 64 bytes as in memory and in the FLAT record.
struct PathElement {
    uint8_t direction;     // nonzero: an arc runs counter-clockwise
    uint8_t padding[3];
    uint32_t type;         // a PathElementType, kept as read
    double start_x, start_y;
    double end_x, end_y;
    double center_x, center_y;
    double radius;

    void CopyFrom(const PathElement& o);
    bool IsFullCircle() const { return type == kPathCircle || type == kPathCircleAlt; }
    bool IsArc() const { return type == kPathArc || type == kPathArcAlt; }
    void Move(double dx, double dy);
    // Signed sweep from the start angle to the end angle in the element's direction.
    double Sweep() const;
    double Length() const;
};
static_assert(sizeof(PathElement) == 64, "a path element is 64 bytes");
static_assert(offsetof(PathElement, type) == 4, "type at 4");
static_assert(offsetof(PathElement, start_x) == 8, "start at 8");
static_assert(offsetof(PathElement, radius) == 56, "radius at 56");
