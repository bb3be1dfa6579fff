#pragma once

#include "CActionBase.h"

#include <vector>

// An ordered group of actions undone last-first and redone first-last; owns its children.
class CActionComposite : public CActionBase
{
public:
    explicit CActionComposite(CSVGDocument *document);
    ~CActionComposite() override;
    QString undo() override;
    QString redo() override;

    void add(CActionBase *action);
    const std::vector<CActionBase *> &actions() const { return m_actions; }

private:
    std::vector<CActionBase *> m_actions;
};
