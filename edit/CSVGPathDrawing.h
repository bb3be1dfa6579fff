#pragma once

#include <QPointF>

class CSVGDocument;
class EditSession;
class CSVGElement;

// The path tool's document side: a "path" drawn node by node, its last segment a
// rubber band following the mouse, committed to the drawing at the end. Points are
// scene points; elements that are not paths are ignored.
class CSVGPathDrawing
{
public:
    // The point that makes pathToolMove restore the text of the last press.
    static QPointF noPoint();
    // A detached path with a moveto and a rubber-band lineto at point.
    static CSVGElement *startPath(CSVGDocument *document, const QPointF &point);
    // Fixes the rubber band at point and starts a new one.
    static void pathToolPress(CSVGDocument *document, EditSession &session, CSVGElement *path, const QPointF &point);
    // Button up: the rubber band follows point; held: the pressed node becomes smooth.
    static void pathToolMove(CSVGDocument *document, EditSession &session, CSVGElement *path, const QPointF &point);
    // Adds a new path to the drawing (one addition and one repair step) or, for a
    // continued one, records its "d" change; a path of one segment adds nothing and
    // is deleted. Ends at tool 0.
    static void commitDrawnPath(CSVGDocument *document, EditSession &session, CSVGElement *path);
    // Makes a path of the drawing the path being drawn again: a rubber band at its end.
    static bool continuePath(CSVGDocument *document, CSVGElement *path);
    // Keeps the path's "d" as the text that pathToolMove at noPoint restores.
    static void rememberPress(CSVGElement *path);
    // Moves point onto the path's first point when it lies within the pick tolerance of
    // it in x and in y; true when it did.
    static bool snapToStart(CSVGDocument *document, EditSession &session, CSVGElement *path, QPointF &point);
    // Drops the rubber band (the last segment).
    static void dropLastSegment(CSVGElement *path);
};
