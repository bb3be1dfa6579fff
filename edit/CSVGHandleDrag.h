#pragma once

#include "ElementMark.h"

#include <QPointF>

class CSVGDocument;
class EditSession;
class CSVGElement;

// Dragging one edit handle of a shape (frame handles 10000..10007, line,
// polyline and path nodes) inside the node-edit transaction, and the end test
// of a path being drawn.
class CSVGHandleDrag
{
public:
    enum FrameHandle { TopLeft = 10000, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    // Opens one composite undo action recording the geometry attributes of the
    // elements of the marked nodes (or of the active handle).
    static void beginNodeEdit(CSVGDocument *document, EditSession &session);
    static void moveHandle(CSVGDocument *document, EditSession &session,
                           const QPointF &target, const ElementMark &mark, bool constrain);
    static bool pathEndsMeet(CSVGDocument *document, EditSession &session, CSVGElement *path);

private:
    struct Frame {
        double left, top, right, bottom;
    };
    static void applyFrameHandle(Frame &f, int handle, const QPointF &q);
    static void applyCircleHandle(Frame &f, int handle, const QPointF &q, double cx, double cy);
    static void moveFrameOfTransform(CSVGDocument *document, CSVGElement *e, int handle, const QPointF &target);
};
