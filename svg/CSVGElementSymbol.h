/*
 * Makes a group element that starts as not rendered.
 */
#pragma once

#include "CSVGElementG.h"

// "symbol": behaves as a group.
class CSVGElementSymbol : public CSVGElementG
{
public:
    explicit CSVGElementSymbol(CSVGDocument *document) : CSVGElementG(document, QStringLiteral("symbol"), CSVGElementType::Symbol)
    {
        // Runs after the group's constructor, so this setting wins.
        setRendered(false);
    }
};
