#pragma once

#include "geometry/CuttingOrder.h"

#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <vector>

class CSVGElement;

// Cutting records of the shapes in list order: each shape's largest outline in
// document coordinates and its bounding rectangle; null entries and non-shapes
// get none.
CuttingRecordSet buildPieceRecords(const std::vector<CSVGElement *> &shapes, double factor, double stripWidth);

// The window list of one element: its flattened outline clipped into windows
// from window on, each extended by overlap beyond its right edge.
std::vector<QVector<QPolygonF>> segmentOutlines(CSVGElement *element, const QRectF &window, double overlap);
