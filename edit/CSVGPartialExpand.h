#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

class CSVGDocument;

// "Inset Expansion": only the marked stretches of a piece's outline are
// pushed out (or in) to its offset outline; the rest stays where it is.
class CSVGPartialExpand
{
public:
    // Replaces the first marked shape of the first selected element by the
    // partly expanded outline, as one undo step, and returns to the
    // selection tool. The stroke path is the canvas's marking path; unused.
    static void partialExpand(CSVGDocument *document, const QPainterPath &strokePath, double distance);

    // Signed area below zero, over every edge including the closing one.
    static bool isNegativelyOriented(const QPolygonF &polygon);

    // The outline polygon (n points, no closing point) with its marked
    // indices pushed onto the expanded outline (closed): each stretch runs
    // from its first vertex to its foot on the expanded outline, along that
    // outline, and back from the foot of its last vertex. Returns the new
    // closed outline; empty when the expanded outline cannot carry a
    // projection (fewer than 2 points, or a zero-length edge met).
    static QPolygonF pushMarkedStretches(const QPolygonF &outline, const QVector<int> &marked, QPolygonF expanded);

    // The offset of the closed outline (round joins, 0.001 mm arc
    // tolerance) united into one closed polygon; empty when none.
    static QPolygonF expandedOutline(const QPolygonF &outline, double distance);
};
