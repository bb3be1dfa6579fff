#pragma once

#include "CActionBase.h"

class CSVGElement;

// Records the removal of an element; owns it from construction while it is out of the tree.
class CActionDel : public CActionBase
{
public:
    CActionDel(CSVGDocument *document, CSVGElement *element);
    ~CActionDel() override;
    QString undo() override;
    QString redo() override;

private:
    CSVGElement *m_previousSibling;
    CSVGElement *m_element;
    CSVGElement *m_parent;
    CSVGElement *m_owned;
};
