#pragma once

#include "CSVGElementComment.h"

// A run of character data that follows a child element inside an element without a text
// class of its own (the "Use " ... " end." around a flowSpan). It holds the decoded
// characters and is written escaped, exactly where it stood, with no layout white space.
class CSVGElementTextNode : public CSVGElementComment
{
public:
    explicit CSVGElementTextNode(CSVGDocument *document)
        : CSVGElementComment(document, QStringLiteral("text_node"), CSVGElementType::TextNode)
    {
    }
    bool appendMarkup(QString &out) override
    {
        out += escapeText(text());
        return true;
    }

protected:
    CSVGElementComment *createSame() const override { return new CSVGElementTextNode(ownerDocument()); }
};
