#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

// The parts of a polyline inside rect, whose right edge is moved right by
// extra (Cohen-Sutherland per segment; points on a bound are inside).
// Consecutive kept segments that meet are joined into one polyline.
QVector<QPolygonF> clipPolylineToRect(const QPolygonF &polyline, const QRectF &rect, double extra);

namespace CSVGUtils {

// Height and top of the cutting windows: they span the whole material.
constexpr double kWindowTop = -999999.0;
constexpr double kWindowHeight = 1999998.0;
constexpr double kRestWidth = 999999.0;

// The first cutting window of a segment length: x from 0 to length.
QRectF firstCutWindow(double segmentLength);

// Clips polylines into consecutive windows, starting with window and moving
// right by its width: one entry per window up to the last window that any
// polyline reaches (empty windows in between included). Each later window
// only clips what remained beyond the previous one. A window of zero,
// negative or non-finite width gives an empty list.
std::vector<QVector<QPolygonF>> clipIntoWindows(const QList<QPolygonF> &polylines, const QRectF &window,
                                                double overlap);

} // namespace CSVGUtils
