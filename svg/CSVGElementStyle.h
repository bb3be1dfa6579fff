#pragma once

#include "CSVGDocument.h"
#include "CSVGElement.h"

#include <QList>
#include <QPointer>

class CSVGStyleRule;

// A "style" element: its CSS text read into class rules when the reader closes it.
class CSVGElementStyle : public CSVGElement
{
public:
    explicit CSVGElementStyle(CSVGDocument *document);
    ~CSVGElementStyle() override;

    CSVGElement *cloneByAttributes(bool deep) override;
    void finishParsing() override;

    QList<CSVGStyleRule *> rules() const { return m_rules; }
    CSVGStyleRule *findRule(const QString &className) const;
    void parseCss(const QString &css);

    // The document this element is listed in, so a move between documents can leave the old list.
    CSVGDocument *registeredDocument() const { return m_registeredIn; }
    void setRegisteredDocument(CSVGDocument *document) { m_registeredIn = document; }

private:
    QList<CSVGStyleRule *> m_rules;
    QPointer<CSVGDocument> m_registeredIn;
};
