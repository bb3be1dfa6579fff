#pragma once
#include <cstdint>

// Strength of a point whose segment is drawn at full strength: 0 is a gap, and
// strengths between are fractions of this one. Dot patterns keep a stroke's
// length in the strength the same way, as a fraction of kFullStrength.
constexpr uint32_t kFullStrength = 10000;

// Filter point: x, y, z and the strength (0..10000) of the segment that ends at it.
// Same 32-byte layout as a point in a FLAT record.
struct GPoint {
    double x;
    double y;
    double z;
    uint32_t strength;
    uint32_t reserved;

    GPoint() : x(0), y(0), z(0), strength(kFullStrength), reserved(0) {}
    GPoint(double px, double py, double pz = 0.0, uint32_t s = kFullStrength)
        : x(px), y(py), z(pz), strength(s), reserved(0) {}
};
static_assert(sizeof(GPoint) == 32, "filter point is 32 bytes");

// Equal within 1e-5 in x, y and z; the strength is not compared.
int PointsEqual(const GPoint& a, const GPoint& b);
