#pragma once

#include <QPointF>
#include <QRectF>

class CSVGDocument;
class EditSession;
class CSVGElement;

// The three mouse handlers the canvas calls for the current tool: the shape
// tools (line, rectangle, circle, ellipse, polyline, polygon), the zoom tools,
// the selection tool and the handle drag of the move-point tool. Each returns
// the cursor code for the canvas.
class CSVGDrawingTools
{
public:
    // additive: Shift for tools 0 and 28, Ctrl for the others.
    static int drawToolPress(CSVGDocument *document, EditSession &session,
                             const QPointF &point, bool additive, bool alt);
    static int drawToolMove(CSVGDocument *document, EditSession &session, const QPointF &point, bool ctrl, bool alt);
    static int drawToolRelease(CSVGDocument *document, EditSession &session, const QPointF &point, bool ctrl);

    // View scale factors of the zoom tools (single-precision 1.2 and 0.8).
    static constexpr double kZoomInFactor = 1.2000000476837158;
    static constexpr double kZoomOutFactor = 0.800000011920929;

private:
    static void createShape(CSVGDocument *document, EditSession &session, int tool, const QPointF &p);
    static void addPolyVertex(CSVGDocument *document, const QPointF &p, bool alt);
    static void sizeShape(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl);
    static void moveRubberVertex(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl, bool alt);
    static void dragHandles(CSVGDocument *document, EditSession &session, const QPointF &p, bool ctrl);
    static void zoomAbout(CSVGDocument *document, EditSession &session, const QPointF &p, double factor);
};
