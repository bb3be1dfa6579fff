#pragma once

class CSVGDocument;

// The undo and redo commands: step the history, then leave the editor with the
// selection tool and nothing selected. While a polyline or polygon is being
// drawn, undo takes back its last point instead.
class CSVGUndoCommands
{
public:
    static void undo(CSVGDocument *document);
    static void redo(CSVGDocument *document);

private:
    static void finish(CSVGDocument *document);
};
