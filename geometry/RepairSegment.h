#pragma once

#include "OutlineRecord.h"

#include <QList>
#include <QPointF>
#include <vector>

// One open outline seen as a segment between its end points, each scaled
// by the repair precision and rounded (halves toward positive infinity).
// The rounded values are kept as doubles, so products beyond the 32-bit
// range still match exactly.
struct RepairSegment
{
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    OutlineRecord outline;

    QPointF start() const { return QPointF(startX, startY); }
    QPointF end() const { return QPointF(endX, endY); }
    void reverse();
};

namespace CSVGUtils {

// A coordinate times the precision, rounded with halves toward +infinity.
double scaleAndRound(double value, double precision);

// A segment for an outline whose end points are start and end.
RepairSegment makeRepairSegment(const OutlineRecord &outline, const QPointF &start,
                                const QPointF &end, double precision);

} // namespace CSVGUtils

// Orders segments into chains in which each segment's end is the next one's
// start, reversing segments where needed, then merges chains whose ends meet.
std::vector<QList<RepairSegment>> chainSegments(const QVector<RepairSegment> &segments);
