#pragma once
#include <cstdint>

// What a polyline's stored line_type asks for. Other values are carried as
// they came and count as not solid.
enum class LineTypeCode : uint32_t {
    Solid = 0,
    Dashes = 3,
    Points = 4,        // evenly spaced points
    ByStrength = 10,   // drawn point by point, strength 0 moving without drawing
};

// Dashes and points are drawn from the pattern cache.
inline bool HasPattern(LineTypeCode t) { return t == LineTypeCode::Dashes || t == LineTypeCode::Points; }
