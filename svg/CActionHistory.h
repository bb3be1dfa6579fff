#pragma once

#include <QString>

#include <vector>

class CActionBase;

// The document's undo history: owned actions, oldest first, and the count of applied ones.
class CActionHistory
{
public:
    CActionHistory() = default;
    ~CActionHistory();
    CActionHistory(const CActionHistory &) = delete;
    CActionHistory &operator=(const CActionHistory &) = delete;

    void push(CActionBase *action);
    QString undo();
    QString redo();
    void truncate();
    void dropLast();
    void clear();

    quint64 index() const { return m_index; }
    std::size_t size() const { return m_actions.size(); }
    CActionBase *at(std::size_t i) const { return i < m_actions.size() ? m_actions[i] : nullptr; }

private:
    std::vector<CActionBase *> m_actions;
    quint64 m_index = 0;
};
