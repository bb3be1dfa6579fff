#include "EditSession.h"

#include <utility>

EditSession::EditSession()
{
    m_viewMatrix.translate(100, 100);
}

EditSession::~EditSession()
{
    deleteRotation();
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
    std::swap(taken, m_paintChanges);
    return taken;
}

void EditSession::setRotation(QObject *rotation)
{
    if (rotation == m_rotation)
        return;
    delete m_rotation;
    m_rotation = rotation;
}
