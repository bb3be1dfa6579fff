#pragma once
#include "ShapeVertex.h"
#include <cstddef>
#include <vector>

// Measures and patterns of a polyline held as a plain vertex array.
class PolylineGeometry {
public:
    using Points = std::vector<ShapeVertex>;

    static bool Same(const ShapeVertex& p, const ShapeVertex& q);   // x, y, z within 1e-5
    static double Dist(const ShapeVertex& p, const ShapeVertex& q); // in x and y
    static double Direction(const ShapeVertex& from, const ShapeVertex& to); // atan2 in [0, 2pi)

    static double Length(const Points& pts);
    static double Area(const Points& pts);
    static bool IsCounterClockwise(const Points& pts);
    static bool IsCounterClockwiseTurn(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c);
    static bool IsStraight(const Points& pts, double tolerance);
    static double AngleAt(const ShapeVertex& a, const ShapeVertex& v, const ShapeVertex& b);
    // 1 inside, 0 outside, -1 on the boundary (closing edge taken when open).
    static int Contains(const Points& pts, bool closed, double px, double py);
    static int OrientationSign(const Points& pts);

    // Dash pattern (full strength ends a dash, 0 ends a gap) and point pattern.
    static Points DashPattern(const Points& pts, double gap, double dash, bool smooth);
    static Points PointPattern(const Points& pts, double gap);

    // Start search of a closed polyline by the leaving direction.
    static int FindStartLowerLeft(const Points& pts, double px, double py, bool& run);
    static int FindStartLowerRight(const Points& pts, double px, double py, bool& run);
    // First-segment test of an open polyline for the lower-right choice.
    static void ClassifyStartLowerRight(const Points& pts, bool& heads, bool& reaches);

    // Most points one pattern may hold; longer patterns are cut there.
    static constexpr std::size_t kMaxPatternPoints = 1u << 22;
};
