#pragma once
#include "ShapeVertex.h"
#include <vector>

// Flattening of the interpolating curve through a list of points: cubic
// segments whose inner control points come from the neighbours.
class BezierGeometry {
public:
    // Deepest subdivision of one segment; it bounds the work on bad input.
    static constexpr int kMaxDepth = 16;

    // Inner control points of the segment B-E with V before B and N after E.
    static void ControlPoints(const ShapeVertex& V, const ShapeVertex& B, const ShapeVertex& E,
                              const ShapeVertex& N, ShapeVertex& c1, ShapeVertex& c2);

    // Appends the flattened cubic P0..P3 to out (P0 itself is never appended).
    // Returns false, appending nothing, for non-finite control points. A piece
    // whose ends coincide counts as flat, or, with loopsFromStart, deviates by the
    // squared distance of its middle from P0 (so that a closed loop is followed).
    static bool FlattenSegment(std::vector<ShapeVertex>& out, const ShapeVertex& P0,
                               const ShapeVertex& P1, const ShapeVertex& P2, const ShapeVertex& P3,
                               double unit, bool loopsFromStart = false);

    // The whole polyline of a curve through pts (a closed curve repeats its
    // first point at the end). Empty for fewer than two points or bad input.
    static std::vector<ShapeVertex> Flatten(const std::vector<ShapeVertex>& pts, bool closed,
                                            double unit);
};
