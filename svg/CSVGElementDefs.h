#pragma once

#include "CSVGElement.h"

// "defs": definitions; nothing under it is rendered.
class CSVGElementDefs : public CSVGElement
{
public:
    explicit CSVGElementDefs(CSVGDocument *document) : CSVGElement(document, QStringLiteral("defs"), CSVGElementType::Defs)
    {
        setRendered(false);
    }
};
