#pragma once

#include "CSVGElement.h"

// A comment or processing instruction, kept as its whole markup in the element text.
class CSVGElementComment : public CSVGElement
{
public:
    explicit CSVGElementComment(CSVGDocument *document);
    CSVGElement *clone(bool deep) override;
    CSVGElement *cloneByAttributes(bool deep) override;

    virtual bool appendMarkup(QString &out);

protected:
    CSVGElementComment(CSVGDocument *document, const QString &tag, quint16 typeId);
    // A copy of the same node class; the factory's tag table would not map these tags back.
    virtual CSVGElementComment *createSame() const;
};
