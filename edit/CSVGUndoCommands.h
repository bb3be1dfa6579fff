#pragma once

class CSVGDocument;
class EditSession;

// The undo and redo commands: step the history, then leave the editor with the
// selection tool and nothing selected. While a polyline or polygon is being
// drawn, undo takes back its last point instead.
class CSVGUndoCommands
{
public:
    static void undo(CSVGDocument *document, EditSession &session);
    static void redo(CSVGDocument *document, EditSession &session);

private:
    static void finish(CSVGDocument *document, EditSession &session);
};
