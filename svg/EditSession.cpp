/*
 * Ties a canvas's editing state to one drawing at a time. follow() registers the session as the
 * drawing's editing state and, while tracking is on, as its paint listener, then connects signals
 * both ways; following another drawing undoes all of this first. Paint changes noted by the
 * drawing gather in the session until takePaintChanges() hands them over.
 */
#include "EditSession.h"

#include "CSVGDocument.h"

#include <utility>

EditSession::EditSession()
{
    m_viewMatrix.translate(100, 100);
}

EditSession::~EditSession()
{
    // A drawing that outlives its session keeps no pointer to it.
    follow(nullptr);
    deleteRotation();
}

void EditSession::follow(CSVGDocument *document)
{
    // Following the same drawing twice would double every connection. The QPointer reads null once
    // a drawing is destroyed, so the cleanup below never touches a dead one.
    if (document == m_document)
        return;
    if (m_document) {
        registerOn(m_document, false);
        // Both directions are cut, or the old drawing would go on announcing this session's
        // changes.
        disconnect(m_document, nullptr, this, nullptr);
        disconnect(this, nullptr, m_document, nullptr);
    }
    m_document = document;
    if (!document)
        return;
    registerOn(document, true);
    connect(document, &CSVGDocument::cleared, this, &EditSession::forgetGesture);
    connect(document, &CSVGDocument::readingStarted, this, &EditSession::showGridAndRuler);
    connect(document, &CSVGDocument::selectionCleared, this, &EditSession::dropActiveHandle);
    connect(this, &EditSession::stateChanged, document, &CSVGDocument::stateChanged);
    connect(this, &EditSession::toolChanged, document, &CSVGDocument::toolChanged);
}

void EditSession::registerOn(CSVGDocument *document, bool on)
{
    // A session leaving takes away only what is still its own: another may have taken over.
    if (on)
        document->setEditingState(this);
    else if (document->editingState() == this)
        document->setEditingState(nullptr);
    // With tracking off this withdraws the session as listener, if it is the one registered.
    registerAsPaintListener(document, on && m_trackPaintChanges);
}

void EditSession::registerAsPaintListener(CSVGDocument *document, bool on)
{
    if (on)
        document->setPaintChangeListener(this);
    else if (document->paintChangeListener() == this)
        document->setPaintChangeListener(nullptr);
}

// The choice is kept without a drawing and applied when follow() registers the next one.
void EditSession::setPaintChangeTracking(bool on)
{
    m_trackPaintChanges = on;
    if (m_document)
        registerAsPaintListener(m_document, on);
}

void EditSession::setTool(int tool)
{
    if (tool == m_currentTool)
        return;
    m_currentTool = tool;
    emit toolChanged();
}

bool EditSession::isDrawingTool() const
{
    const int t = m_currentTool;
    return t == 21 || t == 22 || t == 23 || (t >= 27 && t <= 31);
}

void EditSession::forgetGesture()
{
    m_toolState.startedElement = nullptr;
    m_toolState.startedAction = nullptr;
    m_toolState.activeHandle = HighlightNode();
    m_toolState.hoverHandle = HighlightNode();
}

void EditSession::setShowGrid(bool on)
{
    m_showGrid = on;
    emit stateChanged();
}

void EditSession::setShowRule(bool on)
{
    m_showRuler = on;
    emit stateChanged();
}

void EditSession::setOrientation(bool on)
{
    m_toolState.orthogonal = on;
    emit stateChanged();
}

void EditSession::setShowPositionColor(bool on)
{
    m_showPositionColour = on;
    emit stateChanged();
}

void EditSession::setShowComment(bool on)
{
    m_showComment = on;
    emit stateChanged();
}

void EditSession::showGridAndRuler()
{
    m_showGrid = true;
    m_showRuler = true;
}

EditSession::PaintChanges EditSession::takePaintChanges()
{
    PaintChanges taken;
    // Swapping with a fresh value leaves an empty set and a false flag, so each change is handed
    // out once.
    std::swap(taken, m_paintChanges);
    return taken;
}

void EditSession::setRotation(QObject *rotation)
{
    // Setting the same object again must stop here, or it would be deleted and then kept as a
    // dangling pointer.
    if (rotation == m_rotation)
        return;
    delete m_rotation;
    m_rotation = rotation;
}
