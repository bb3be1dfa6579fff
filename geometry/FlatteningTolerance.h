#pragma once

#include <QPointF>
#include <QPolygonF>

// Deepest subdivision of one cubic segment. Each level shrinks the deviation
// from the chord by four, so 16 levels honour any curve-size to tolerance
// ratio up to about 4e9 and cap one segment at 65537 points, whatever the
// input (non-finite coordinates, absurdly small tolerances).
constexpr int kMaxBezierSubdivisionDepth = 16;

// Tolerance of one curve segment's flattening.
struct FlatteningTolerance
{
    // Negative and NaN thresholds become 0, which flattens no curve at all.
    explicit FlatteningTolerance(double threshold)
        : tolerance(threshold > 0.0 ? threshold : 0.0)
        , squared(16.0 * tolerance * tolerance)
    {
    }

    double tolerance;
    double squared; // 16 * tolerance^2, compared with the flatness measure
};

// Appends the flattening of the cubic segment p0..p3 (controls p1, p2) to
// polygon: p0 unless the polygon already ends there, then the end points of
// the flat pieces, p3 last. Every appended segment stays within the
// tolerance of the curve. With a tolerance of 0 nothing is appended.
void adaptiveBezierFlatten(const FlatteningTolerance &tolerance,
                           const QPointF &p0, const QPointF &p1,
                           const QPointF &p2, const QPointF &p3,
                           QPolygonF &polygon);
