#pragma once

#include "CSVGElementComment.h"

// A CDATA section, kept as its whole markup in the element text.
class CSVGElementDataSection : public CSVGElementComment
{
public:
    explicit CSVGElementDataSection(CSVGDocument *document)
        : CSVGElementComment(document, QStringLiteral("[CDATA["), CSVGElementType::Cdata)
    {
    }

protected:
    CSVGElementComment *createSame() const override { return new CSVGElementDataSection(ownerDocument()); }
};
