#pragma once

#include "CSVGElementComment.h"

// A document type declaration, kept as its whole markup in the element text.
class CSVGElementDoctype : public CSVGElementComment
{
public:
    explicit CSVGElementDoctype(CSVGDocument *document) : CSVGElementComment(document, QStringLiteral("DOCTYPE"), CSVGElementType::Doctype) {}

protected:
    CSVGElementComment *createSame() const override { return new CSVGElementDoctype(ownerDocument()); }
};
