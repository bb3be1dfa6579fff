/*
 * Carries out the canvas's selection commands on the document's elements, pushing an action on the
 * history or using a transaction for deletes, reordering and moves. A text caret of 0 or more
 * sends delete, left and right to the text being edited; a negative caret sends them to the
 * drawing. A member picked inside a group takes precedence for delete and lock, while bring to
 * front takes the whole selected element. Display values such as the canvas colour are kept in the
 * session's tool state and leave the document alone.
 */
#include "CSVGSelectionCommands.h"

#include "CSVGHandleDrag.h"
#include "CSVGSelectionQueries.h"
#include "CSVGTools.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CActionLayer.h"
#include "svg/CActionValue.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "svg/EditSession.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QColor kGreen(0, 255, 0);

// The text element under the caret: the picked element, else the one selected.
CSVGElement *caretText(CSVGDocument *document)
{
    CSVGElement *e = CSVGSelectionQueries::singleSelection(document, true);
    return (e && e->tagName() == QLatin1String("text")) ? e : nullptr;
}

double snapStep()
{
    // The first read stores 1 as the default. Text that is no number reads as 0, and a step of 0
    // keeps nudges from moving anything.
    std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    const QString key = QStringLiteral("general/snapped");
    if (!settings->contains(key))
        settings->setValue(key, 1);
    return settings->value(key).toDouble();
}

} // namespace

bool CSVGSelectionCommands::deleteAtCaret(CSVGDocument *document)
{
    CSVGElement *text = caretText(document);
    if (!text)
        return true;
    QString content = text->text();
    const int caret = document->textCursor();
    // A caret equal to the length is valid: it stands after the last character, where there is
    // nothing to remove. With "abc" and the caret at 1 the text becomes "ac" and the caret stays
    // at 1.
    if (caret > content.size())
        return false;
    // Made before the text changes, with recordNewState called afterwards, so that the action can
    // hold both states.
    auto *action = new CActionValue(document, text);
    document->history().push(action);
    if (caret < content.size())
        content.remove(caret, 1);
    text->setText(content, true);
    action->recordNewState();
    // The new text needs a new outline first; the highlights are refreshed after that, from the
    // finished geometry.
    text->markGeometryDirty();
    if (text->isShape())
        text->toShape()->buildPath();
    text->updateMatrix(nullptr, true);
    document->selection().highlights().rebuildAll();
    document->selection().highlights().updateHighlight(text, caret);
    document->emitChanged();
    document->setSceneDirty(true, false);
    return true;
}

bool CSVGSelectionCommands::deleteSelection(CSVGDocument *document)
{
    if (document->textCursor() >= 0)
        return deleteAtCaret(document);
    QList<CSVGElement *> selected = document->selectedElements();
    if (selected.isEmpty())
        return true;
    if (CSVGElement *picked = document->selection().picked()) {
        // Only the member picked inside its group goes; the rest of the group stays.
        auto *composite = new CActionComposite(document);
        document->history().push(composite);
        composite->add(new CActionDel(document, picked));
        document->selection().highlights().removeHighlight(picked);
        picked->removeFromParent(true);
        document->clearHoverHighlight();
        document->setSceneDirty(true, true);
        return true;
    }
    // Sorts a copy, so the removals follow lessByOrder and not the order of selection. Each
    // CActionDel is made while its element still has its parent.
    std::stable_sort(selected.begin(), selected.end(), CSVGDocument::lessByOrder);
    auto *composite = new CActionComposite(document);
    document->history().push(composite);
    for (CSVGElement *e : selected) {
        composite->add(new CActionDel(document, e));
        e->removeFromParent(true);
    }
    document->clearSelection();
    document->setSceneDirty(true, true);
    return true;
}

void CSVGSelectionCommands::bringToFront(CSVGDocument *document)
{
    CSVGElement *e = CSVGSelectionQueries::singleSelection(document, false);
    CSVGElement *root = document->rootElement();
    if (!e || !root)
        return;
    auto *action = new CActionLayer(document, e);
    document->history().push(action);
    // Appending an element the document already holds moves it to the end, and the last child is
    // painted over the others.
    root->appendChild(e, true);
    action->recordNewState();
    document->ensureIds();
    document->setSceneDirty(true, true);
}

void CSVGSelectionCommands::lockSelection(CSVGDocument *document)
{
    // With a picked member only that member is locked and its group stays selected; otherwise
    // every selected element is locked and leaves the selection. hitTestTree then passes over a
    // locked element.
    if (CSVGElement *picked = document->selection().picked()) {
        picked->setLocked(true);
        document->selection().highlights().removeHighlight(picked);
        document->clearHoverHighlight();
        return;
    }
    for (CSVGElement *e : document->selectedElements()) {
        e->setLocked(true);
        document->selection().highlights().removeHighlight(e);
        document->deselectElement(e);
    }
}

void CSVGSelectionCommands::unlockAll(CSVGDocument *document)
{
    for (CSVGElement *e : document->collectElements())
        e->setLocked(false);
}

bool CSVGSelectionCommands::nudge(CSVGDocument *document, EditSession &session, double dx, double dy)
{
    moveSelectionBy(document, session, dx, dy);
    // Counts unit steps, before the snap setting: with a setting of 5, a nudge to the right moves
    // the shapes by 5 and adds 1 here.
    CSVGTools::nudgeOffset() += QPointF(dx, dy);
    return false;
}

bool CSVGSelectionCommands::nudgeLeft(CSVGDocument *document, EditSession &session)
{
    if (document->textCursor() < 0)
        return nudge(document, session, -1, 0);
    // At 0 the caret stays put, and the key still counts as handled.
    if (document->textCursor() > 0)
        document->setTextCursor(document->textCursor() - 1);
    if (CSVGElement *text = caretText(document)) {
        document->selection().highlights().updateHighlight(text, document->textCursor());
        session.toolState().caretShown = true;
    }
    return true;
}

bool CSVGSelectionCommands::nudgeRight(CSVGDocument *document, EditSession &session)
{
    if (document->textCursor() < 0)
        return nudge(document, session, 1, 0);
    // The text is looked up first because its length is the limit: in "abc" the caret stops at 3.
    if (CSVGElement *text = caretText(document)) {
        if (document->textCursor() < text->text().size())
            document->setTextCursor(document->textCursor() + 1);
        document->selection().highlights().updateHighlight(text, document->textCursor());
        session.toolState().caretShown = true;
    }
    return true;
}

bool CSVGSelectionCommands::nudgeUp(CSVGDocument *document, EditSession &session)
{
    // Up is negative, as y grows downwards in the document.
    return nudge(document, session, 0, -1);
}

bool CSVGSelectionCommands::nudgeDown(CSVGDocument *document, EditSession &session)
{
    return nudge(document, session, 0, 1);
}

void CSVGSelectionCommands::moveSelectionBy(CSVGDocument *document, EditSession &session, double dx, double dy)
{
    if (document->hasTearLine())
        return;
    const double step = snapStep();
    if (std::fabs(dx) > 1e-5)
        dx *= step;
    if (std::fabs(dy) > 1e-5)
        dy *= step;
    if (document->currentTool() != CSVGTools::MovePoint) {
        const QList<CSVGElement *> selected = document->selectedElements();
        if (selected.isEmpty())
            return;
        document->beginTransaction();
        for (CSVGElement *e : selected) {
            CSVGMatrix m;
            m.translate(dx, dy);
            e->setAttribute(QStringLiteral("transform"), e->composeTransform(m).toString(), true);
            e->updateMatrix(nullptr, true);
            document->selectElement(e, kGreen);
            document->selection().highlights().addHighlight(e, kGreen);
        }
        document->endTransaction();
        document->setSceneDirty(true, true);
        return;
    }
    DocumentToolState &state = session.toolState();
    QVector<ElementMark> marks = document->selection().highlights().pickedNodes();
    // With no nodes picked the active handle is the one moved, and with neither there is nothing
    // to do.
    if (marks.isEmpty()) {
        if (!state.activeHandle.element)
            return;
        marks.append(state.activeHandle);
    }
    // beginNodeEdit is passed no mark, so the active handle is set before it, from the first
    // picked node.
    if (!state.activeHandle.element)
        state.activeHandle = marks.first();
    CSVGHandleDrag::beginNodeEdit(document, session);
    for (const ElementMark &mark : marks) {
        // moveHandle is given the target position, not the step: a node at (10, 20) nudged by 5 to
        // the right goes to (15, 20).
        if (mark.element)
            CSVGHandleDrag::moveHandle(document, session,
                QPointF(mark.position.x + dx, mark.position.y + dy), mark, false);
    }
    document->selection().resetBounds();
    emit document->selectionChanged();
    document->setSceneDirty(true, true);
}

void CSVGSelectionCommands::setCanvasColor(CSVGDocument *, EditSession &session, const QColor &colour)
{
    session.toolState().canvasColour = colour;
}

void CSVGSelectionCommands::setCanvasBackground(CSVGDocument *, EditSession &session, bool on)
{
    session.toolState().canvasBackground = on;
    // Turning the background off also forgets the colour, so turning it on again starts from white
    // until setCanvasColor is called.
    if (!on)
        session.toolState().canvasColour = QColor(Qt::white);
}

void CSVGSelectionCommands::setViewportSize(CSVGDocument *, EditSession &session, double width, double height)
{
    // Fractions are cut off: 799.6 is stored as 799.
    session.toolState().viewportWidth = int(width);
    session.toolState().viewportHeight = int(height);
}

bool CSVGSelectionCommands::hasCaret(CSVGDocument *document)
{
    return document->textCursor() >= 0;
}

bool CSVGSelectionCommands::isCaretShown(CSVGDocument *, EditSession &session)
{
    return session.toolState().caretShown;
}

void CSVGSelectionCommands::setCaretShown(CSVGDocument *, EditSession &session, bool shown)
{
    session.toolState().caretShown = shown;
}
