#include "CSVGUndoCommands.h"

#include "CSVGSelectionQueries.h"
#include "CSVGSelectionTool.h"
#include "CSVGTools.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/EditSession.h"

namespace {
// An undo or redo step of many elements restored without selecting each: the
// command ends with none selected.
class RestoreBatch
{
public:
    explicit RestoreBatch(CSVGDocument *document) : m_document(document) {}

    void undo() { run(&CActionHistory::undo); }
    void redo() { run(&CActionHistory::redo); }

private:
    // Clears the selection first: a drag or nudge still open would record its undone
    // state as its new one and so lose the redo.
    void run(QString (CActionHistory::*step)())
    {
        m_document->selection().setRestoringWithoutSelection(true);
        try {
            m_document->clearSelection();
            (m_document->history().*step)();
        } catch (...) {
            m_document->selection().setRestoringWithoutSelection(false);
            throw;
        }
        m_document->selection().setRestoringWithoutSelection(false);
    }

    CSVGDocument *m_document;
};
} // namespace

void CSVGUndoCommands::finish(CSVGDocument *document, EditSession &session)
{
    CSVGTools::setTool(document, session, CSVGTools::Select);
    document->emitChanged();
    document->setSceneDirty(true, false);
    document->clearSelection();
}

void CSVGUndoCommands::undo(CSVGDocument *document, EditSession &session)
{
    // A drag the canvas still holds is a step like any other.
    CSVGSelectionTool::writeHeldDrag(document, session);
    const int tool = document->currentTool();
    CSVGElement *first = CSVGSelectionQueries::firstSelected(document);
    if ((tool == CSVGTools::PolylineNext || tool == CSVGTools::PolygonNext) && first &&
        (first->tagName() == QLatin1String("polyline") || first->tagName() == QLatin1String("polygon"))) {
        CSVGElementPolyline::PointList points = static_cast<CSVGElementPolyline *>(first)->pointList();
        if (!points.isEmpty())
            points.removeLast();
        first->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
        document->emitChanged();
        document->selection().highlights().rebuildAll();
        document->setSceneDirty(true, false);
        document->selection().highlights().updateHighlight(first, -1);
    } else {
        // A drag or nudge still open would record its undone state as its new one
        // and so lose the redo: clearing the selection closes it first. The command
        // ends with an empty selection anyway, and without highlights the actions
        // do not rebuild one highlight per selected shape for every attribute.
        RestoreBatch batch(document);
        batch.undo();
        document->emitChanged();
        document->setSceneDirty(true, false);
        finish(document, session);
        return;
    }
    finish(document, session);
}

void CSVGUndoCommands::redo(CSVGDocument *document, EditSession &session)
{
    CSVGSelectionTool::writeHeldDrag(document, session);
    RestoreBatch batch(document);
    batch.redo();
    finish(document, session);
}
