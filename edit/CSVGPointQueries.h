#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QVector>

class CSVGDocument;
class CSVGElement;

// Context of markBoundaryPoint: a shape's outer polygon, its marked vertex
// indices and its marked area.
struct MarkedOutline
{
    QPolygonF polygon;
    QVector<int> marked;
    QPainterPath area;
};

// Geometric queries of the mouse tools, in document coordinates.
namespace CSVGPointQueries {

// Top-level shapes whose bounds contain the point (edges included) and
// whose hit test reports a hit, in child order. Candidates come from the
// document's grid once it has been built (after the first paint).
QList<CSVGElement *> shapesAtPoint(CSVGDocument *document, const QPointF &point);
// The same answer by testing every top-level shape.
QList<CSVGElement *> shapesAtPointByScan(CSVGDocument *document, const QPointF &point);

// Snaps point onto the start (preferred) or end of the first open path
// whose end lies closer than tolerance; returns the path's top-level
// element, or null with point unchanged.
CSVGElement *snapToOpenPathEnd(CSVGDocument *document, QPointF &point, double tolerance);

// Where the edge from the unmarked vertex i to the marked vertex j enters
// the marked area, within 1.0. False (result unchanged) unless i is
// unmarked and j marked, or when the polygon is empty or an index lies
// more than one outside the polygon.
bool markBoundaryPoint(const MarkedOutline &context, int i, int j, QPointF &result);

} // namespace CSVGPointQueries
