#pragma once

#include "CActionBase.h"

#include <vector>

class CSVGElement;

// Records the grouping of elements into a new group.
class CActionGroup : public CActionBase
{
public:
    CActionGroup(CSVGDocument *document, CSVGElement *group);
    ~CActionGroup() override;
    QString undo() override;
    QString redo() override;

private:
    CSVGElement *m_group;
    CSVGElement *m_parent;
    CSVGElement *m_owned = nullptr;
    std::vector<CSVGElement *> m_children;
};
