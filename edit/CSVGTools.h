#pragma once

#include <QPointF>

class CSVGDocument;
class EditSession;
class CSVGElement;

// The document's current tool: switching (which finishes or removes the shape
// the drawing tool started), panning and cancelling, the cursor codes of the
// tool handlers, and the process-wide nudge offset.
class CSVGTools
{
public:
    enum Tool {
        Select = 0, Line = 1, Rect = 2, Circle = 3, Ellipse = 4, PolylineFirst = 5, PolylineNext = 6,
        PolygonFirst = 7, PolygonNext = 8, Path = 9, Text = 11, ZoomIn = 14, ZoomOut = 15,
        CustomShape = 17, Ruler = 18, MirrorRight = 19, Split = 20, CutCurve = 21, DeletePoint = 22,
        PartialExpand = 23, PlaceCopy = 24, Placing = 25, CheckOpen = 26, MovePoint = 27,
        DeleteFeature = 28, Arrow = 31
    };
    enum Cursor { ArrowCursor = 0, DrawCursor = 1, ZoomInCursor = 2, ZoomOutCursor = 3, HandleCursor = 4,
                  ShapeCursor = 6 };

    static void setTool(CSVGDocument *document, EditSession &session, int tool);
    // Ends an editing tool: scene repainted, selection tool, nothing selected.
    static void endEditing(CSVGDocument *document, EditSession &session);
    static int beginPan(CSVGDocument *document, EditSession &session, const QPointF &point);
    static int endPan(CSVGDocument *document, EditSession &session, const QPointF &point);
    static int cancelPress(CSVGDocument *document, EditSession &session, const QPointF &point);

    // The process-wide sum of the arrow-key nudges since the last reset.
    static QPointF &nudgeOffset();

    // Cursor code of the current tool before any handle or shape is considered.
    static int toolCursor(int tool);
    // The common start of press and move: the tool's cursor code; over a highlight
    // handle (tools 1, 5, 6, 9, 27, 31) the handle becomes the hover handle, the
    // point snaps onto it and the code is 4.
    static int startHandler(CSVGDocument *document, EditSession &session, QPointF &point);

    // Remembers the shape a drawing tool has just started with its addition action
    // (the newest in the history).
    static void noteStartedShape(CSVGDocument *document, EditSession &session, CSVGElement *element);
    // True when element is still a shape of the drawing and its addition is the
    // newest applied undo action.
    static bool startedShapeIsNewest(CSVGDocument *document, EditSession &session, CSVGElement *element);

private:
    static void trimRubberBandVertex(CSVGElement *element);
    static bool isDegenerate(CSVGElement *element);
};
