#pragma once

#include "tests/support/TempSettings.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <gtest/gtest.h>

// Creates an element of the tag under the document's root with the given attributes.
template <class T = CSVGElementShape>
T *addShape(CSVGDocument &doc, const QString &tag, std::initializer_list<std::pair<const char *, const char *>> attrs)
{
    CSVGElement *e = doc.createElement(tag);
    for (const auto &a : attrs)
        e->setAttribute(QString::fromUtf8(a.first), QString::fromUtf8(a.second), true);
    doc.rootElement()->addChild(e, true, false);
    e->updateMatrix(nullptr, false);
    return dynamic_cast<T *>(e);
}
