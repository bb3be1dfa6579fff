#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class CSVGDocument;
class EditSession;

// The node tools on existing outlines: inserting a vertex into an edge, bending a
// straight edge into a curve, and marking parts of outlines with a band.
class CSVGNodeEditing
{
public:
    // Inserts a vertex into the first edge of a selected outline that passes within
    // the pick tolerance of point; the shape becomes a polygonal "path". One undo step.
    static void insertVertexAtPoint(CSVGDocument *document, EditSession &session, const QPointF &point);
    // The straight edge of a selected outline under point; a null line when none.
    static QLineF edgeAtPoint(CSVGDocument *document, EditSession &session, const QPointF &point);
    // Bends the edge from the marker's first to its last point into the quadratic
    // curve through the marker's middle point. One undo step.
    static void bendEdge(CSVGDocument *document, const QPainterPath &marker);
    // Marks the vertices and highlight nodes inside the band (additive: keeps earlier
    // marks). Returns an empty path; the marks live in the shapes.
    static QPainterPath hoverPath(CSVGDocument *document, const QRectF &band, bool additive);
};
