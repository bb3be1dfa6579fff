#pragma once

#include "CSVGElementG.h"

// "switch": behaves as a group.
class CSVGElementSwitch : public CSVGElementG
{
public:
    explicit CSVGElementSwitch(CSVGDocument *document) : CSVGElementG(document, QStringLiteral("switch"), CSVGElementType::Switch) {}
};
