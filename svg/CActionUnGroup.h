#pragma once

#include "CActionBase.h"

#include <vector>

class CSVGElement;

// Records the dissolving of a group; owns the group from construction while it is out of the tree.
class CActionUnGroup : public CActionBase
{
public:
    CActionUnGroup(CSVGDocument *document, CSVGElement *group);
    ~CActionUnGroup() override;
    QString undo() override;
    QString redo() override;

private:
    CSVGElement *m_group;
    CSVGElement *m_parent;
    CSVGElement *m_nextSibling;
    CSVGElement *m_owned;
    std::vector<CSVGElement *> m_children;
};
