#pragma once

#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"
#include "svg/context/CSVGContext.h"

// A drawable stand-in: group and undo rules treat shapes differently from other nodes.
class TestShape : public CSVGElement
{
public:
    TestShape(CSVGDocument *doc, const QString &tag)
        : CSVGElement(doc, tag, static_cast<quint16>(CSVGContext::instance().tagId(tag) < 0 ? 0 : CSVGContext::instance().tagId(tag)))
    {
    }
    bool isShape() const override { return true; }
};
