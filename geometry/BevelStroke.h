#pragma once

#include <QPolygonF>

#include <optional>

// The area a solid pen with bevelled joins covers along a polygon, as one polygon
// to fill by the non-zero rule: each side of the pen walked as Qt's stroker walks
// it, without the two angles it measures at every join, which are most of the cost
// of stroking an outline flattened into many short edges.
class BevelStroke
{
public:
    // A polygon whose last point is its first is closed: its last corner is joined
    // too. Nothing (the caller strokes as before) for ends other than square or flat,
    // a width that is not a positive number, or a polygon without two distinct points.
    static std::optional<QPolygonF> of(const QPolygonF &polygon, qreal width, Qt::PenCapStyle cap);
};
