#pragma once

#include "geometry/CuttingOrder.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <unordered_map>
#include <vector>

class CSVGElement;

// Cutting records of the shapes in list order: each shape's largest outline in
// document coordinates and its bounding rectangle; null entries and non-shapes
// get none.
CuttingRecordSet buildPieceRecords(const std::vector<CSVGElement *> &shapes, double factor, double stripWidth);

// The window list of one element: its flattened outline clipped into windows
// from window on, each extended by overlap beyond its right edge.
std::vector<QVector<QPolygonF>> segmentOutlines(CSVGElement *element, const QRectF &window, double overlap);
// The same for an outline already in document coordinates.
std::vector<QVector<QPolygonF>> segmentOutlines(const QPainterPath &outline, const QRectF &window, double overlap);

// The "SegmentLength" setting (default 500): the strip width of the cutting
// order.
double cuttingSegmentLength();

// Puts the root's top-level shapes into cutting order and, inside each
// top-level shape with children, those children into cutting order with the
// largest (by bounding-box area) last. With positionFirst the shapes are
// first sorted by their left, then top edge, so that ties of the cutting order
// go by position. Elements that are not ordered keep their relative order
// after the ordered ones.
void orderChildrenForCutting(CSVGElement *root, double segmentLength, bool positionFirst);

// That order as values, the tree left as it is: all the root's children in
// order, and for each ordered shape with children, all its children in order.
struct CuttingOrder
{
    std::vector<CSVGElement *> pieces;
    std::unordered_map<CSVGElement *, std::vector<CSVGElement *>> children;
};
CuttingOrder cuttingOrder(CSVGElement *root, double segmentLength, bool positionFirst);

// A shape's outline in document coordinates as it would be with its children
// put into the given order (its own path first, then the children's).
QPainterPath transformedPathInOrder(CSVGElement *element, const std::vector<CSVGElement *> &children);
