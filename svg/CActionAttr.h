/*
 * Holds an attribute's value from before and after a change. Construct it before the change and
 * call recordNewState() after it; until then both values are the old one, so redo would restore
 * the old value.
 */
#pragma once

#include "CActionBase.h"

class CSVGElement;

// Records the change of one attribute value.
class CActionAttr : public CActionBase
{
public:
    CActionAttr(CSVGDocument *document, CSVGElement *element, const QString &attributeName);
    QString undo() override;
    QString redo() override;
    void recordNewState() override;

    QString attributeName() const { return m_name; }
    QString oldValue() const { return m_oldValue; }
    QString newValue() const { return m_newValue; }

private:
    void apply(const QString &value);

    CSVGElement *m_element;
    QString m_name;
    QString m_oldValue;
    QString m_newValue;
};
