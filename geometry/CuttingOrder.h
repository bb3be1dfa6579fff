#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <vector>

class CSVGElement;

// One piece to cut: the shape, its outer polygon in document coordinates and
// that polygon's bounding rectangle (y grows downwards).
struct CuttingRecord
{
    CSVGElement *element = nullptr; // not owned
    QPolygonF outline;
    QRectF bounds;
};

// The input of the cutting order.
struct CuttingRecordSet
{
    QVector<CuttingRecord> records;
    double factor = 0.5;        // kept for the callers; not read
    double stripWidth = 500.0;  // "SegmentLength"
};

// Strip width used when the setting gives 0 or a non-finite value.
constexpr double kDefaultStripWidth = 500.0;

// The elements of the records in cutting order: strips along x walked as a
// serpentine, even strips by top descending, odd ones by bottom ascending.
// Every record's element appears exactly once; records whose bounds are not
// finite come last, in set order.
std::vector<CSVGElement *> orderPiecesForCutting(const CuttingRecordSet &set);

// The strips of the ordering, before sorting within each strip.
std::vector<std::vector<CuttingRecord>> buildCuttingStrips(const CuttingRecordSet &set, double start,
                                                         double stripWidth);

// Whether two rectangles overlap horizontally in the sense of the
// negative-width grouping.
bool overlapsHorizontally(const QRectF &a, const QRectF &b);
