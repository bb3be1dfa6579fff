#pragma once

#include "CSVGElementG.h"

// "a": behaves as a group.
class CSVGElementA : public CSVGElementG
{
public:
    explicit CSVGElementA(CSVGDocument *document) : CSVGElementG(document, QStringLiteral("a"), CSVGElementType::A) {}
};
