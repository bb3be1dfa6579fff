#pragma once
// A glyph's outline as GetGlyphOutline delivers it: contours of a start point and
// records of straight or curved segments, in 16.16 fixed point, y pointing up.
#include <cstdint>
#include <vector>

namespace drawfilter::platform {

struct FixedPoint {
    int32_t x = 0;  // 16.16
    int32_t y = 0;
};

inline double fixedToDouble(int32_t v) { return double(v) / 65536.0; }

enum class OutlineFormat : uint8_t {
    Cubic,   // like GGO_BEZIER: lines and cubic Béziers only
    Native,  // as the font holds it: lines, quadratic and cubic Béziers
};

enum class OutlineSegmentKind : uint8_t {
    Line,       // every point ends a straight segment
    Quadratic,  // points in pairs: control point, end point
    Cubic,      // points in threes: two control points, end point
};

struct OutlineRecord {
    OutlineSegmentKind kind = OutlineSegmentKind::Line;
    std::vector<FixedPoint> points;
};

// The closing segment back to the start point is implied when the last record does
// not end there.
struct OutlineContour {
    FixedPoint start;
    std::vector<OutlineRecord> records;
};

// GLYPHMETRICS: black box size, its top-left corner relative to the origin, advance.
struct GlyphMetrics {
    uint32_t blackBoxX = 0;
    uint32_t blackBoxY = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int16_t cellIncX = 0;
    int16_t cellIncY = 0;
};

struct GlyphOutline {
    GlyphMetrics metrics;
    double advance = 0.0;  // unrounded cellIncX
    std::vector<OutlineContour> contours;
};

}  // namespace drawfilter::platform
