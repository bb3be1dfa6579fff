#pragma once

#include "CActionBase.h"

class CSVGElement;

// Records the addition of an element; owns the element while the addition is undone.
class CActionAdd : public CActionBase
{
public:
    CActionAdd(CSVGDocument *document, CSVGElement *parent, CSVGElement *element);
    ~CActionAdd() override;
    QString undo() override;
    QString redo() override;

private:
    CSVGElement *m_element;
    CSVGElement *m_parent;
    CSVGElement *m_owned = nullptr;
};
