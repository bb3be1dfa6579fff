#pragma once

#include "CActionBase.h"

class CSVGElement;

// Records a move of an element among its siblings (z-order change).
class CActionLayer : public CActionBase
{
public:
    CActionLayer(CSVGDocument *document, CSVGElement *element);
    QString undo() override;
    QString redo() override;
    void recordNewState() override;

private:
    CSVGElement *previousInParent() const;
    void placeAfter(CSVGElement *previous);

    CSVGElement *m_element;
    CSVGElement *m_parent;
    CSVGElement *m_previousBefore;
    CSVGElement *m_previousAfter;
};
