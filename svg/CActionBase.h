#pragma once

#include <QString>

class CSVGDocument;
class CSVGElement;

// Base of every undo action. Actions are constructed before the change they record.
class CActionBase
{
public:
    virtual ~CActionBase() = default;
    virtual QString undo() { return QString(); }
    virtual QString redo() { return QString(); }
    virtual void recordNewState() {}

    int kind() const { return m_kind; }
    CSVGDocument *document() const { return m_document; }

protected:
    CActionBase(int kind, CSVGDocument *document) : m_kind(kind), m_document(document) {}

    // Selects an element the step put back, unless the step runs for a command that
    // clears the selection afterwards (then only its marks are forgotten).
    void selectRestored(CSVGElement *element) const;

private:
    int m_kind;
    CSVGDocument *m_document;
};
