#pragma once

#include "CSVGElement.h"

// "script": kept with its script text so that it survives reading and writing.
class CSVGElementScript : public CSVGElement
{
public:
    explicit CSVGElementScript(CSVGDocument *document) : CSVGElement(document, QStringLiteral("script"), CSVGElementType::Script) {}
};
