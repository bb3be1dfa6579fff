#pragma once

#include "CActionBase.h"

class CSVGElement;

// Records the change of an element's text content.
class CActionValue : public CActionBase
{
public:
    CActionValue(CSVGDocument *document, CSVGElement *element);
    QString undo() override;
    QString redo() override;
    void recordNewState() override;

private:
    void apply(const QString &text);

    CSVGElement *m_element;
    QString m_oldText;
    QString m_newText;
};
