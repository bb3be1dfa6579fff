#pragma once

#include <QColor>

class CSVGDocument;
class EditSession;

// Commands on the selection the canvas runs from its slots and keys: delete
// (or delete one character at the text caret), bring to front, lock and
// unlock, arrow-key nudges, and the canvas's plain display values.
class CSVGSelectionCommands
{
public:
    static bool deleteSelection(CSVGDocument *document);
    static void bringToFront(CSVGDocument *document);
    static void lockSelection(CSVGDocument *document);
    static void unlockAll(CSVGDocument *document);

    // True when the key went to the text caret, false when it moved the drawing.
    static bool nudgeLeft(CSVGDocument *document, EditSession &session);
    static bool nudgeRight(CSVGDocument *document, EditSession &session);
    static bool nudgeUp(CSVGDocument *document, EditSession &session);
    static bool nudgeDown(CSVGDocument *document, EditSession &session);
    // Moves the selection (or, with the move-point tool, the marked nodes) by
    // dx, dy times the "general/snapped" setting.
    static void moveSelectionBy(CSVGDocument *document, EditSession &session, double dx, double dy);

    static void setCanvasColor(CSVGDocument *document, EditSession &session, const QColor &colour);
    static void setCanvasBackground(CSVGDocument *document, EditSession &session, bool on);
    static void setViewportSize(CSVGDocument *document, EditSession &session, double width, double height);
    static bool hasCaret(CSVGDocument *document);
    static bool isCaretShown(CSVGDocument *document, EditSession &session);
    static void setCaretShown(CSVGDocument *document, EditSession &session, bool shown);

private:
    static bool nudge(CSVGDocument *document, EditSession &session, double dx, double dy);
    static bool deleteAtCaret(CSVGDocument *document);
};
