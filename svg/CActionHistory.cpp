/*
 * Keeps one list of actions split by an index: those below it are applied, those from it on can be
 * redone. Undo steps the index down before running the action, redo steps it up afterwards.
 */
#include "CActionHistory.h"
#include "CActionBase.h"

CActionHistory::~CActionHistory()
{
    clear();
}

void CActionHistory::push(CActionBase *action)
{
    if (!action)
        return;
    if (m_index > m_actions.size())
        m_index = m_actions.size();
    // A new action ends the redo branch: with 5 actions and 2 undone, the index is 3, actions 3
    // and 4 are deleted, and the new one becomes number 3.
    truncate();
    m_actions.push_back(action);
    m_index = m_actions.size();
}

QString CActionHistory::undo()
{
    if (m_index == 0)
        return QString();
    --m_index;
    return m_actions[m_index]->undo();
}

QString CActionHistory::redo()
{
    if (m_index >= m_actions.size())
        return QString();
    const QString result = m_actions[m_index]->redo();
    ++m_index;
    return result;
}

void CActionHistory::truncate()
{
    if (m_index >= m_actions.size())
        return;
    std::vector<CActionBase *> dropped(m_actions.begin() + static_cast<std::ptrdiff_t>(m_index), m_actions.end());
    m_actions.resize(m_index);
    for (CActionBase *action : dropped)
        delete action;
}

void CActionHistory::dropLast()
{
    if (m_index == 0)
        return;
    // Forgets the last applied action without undoing it, along with any undone ones after it.
    --m_index;
    truncate();
}

void CActionHistory::clear()
{
    // The history is already empty while the destructors run.
    std::vector<CActionBase *> dropped;
    dropped.swap(m_actions);
    m_index = 0;
    for (CActionBase *action : dropped)
        delete action;
}
