/*
 * Lets model tests build drawings from text or element by element, under one points factor set
 * before the tests run.
 */
#pragma once

#include "tests/support/TempSettings.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so failed comparisons show the quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The start-up points factor for the whole program.
class PointsFactorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CSVGContext::instance().setPointsToPixels(1.333039388414818); }
};

// Being inline, it registers once however many test files include the header, and before main;
// GoogleTest then owns the environment.
inline ::testing::Environment *const g_pointsFactor = ::testing::AddGlobalTestEnvironment(new PointsFactorEnvironment);

// A null parent means the root, which must then exist. Returns null if the element is not a T,
// though it is already added.
template <class T = CSVGElement>
T *addElement(CSVGDocument &doc, CSVGElement *parent, const QString &tag,
              std::initializer_list<std::pair<const char *, const char *>> attrs)
{
    CSVGElement *e = doc.createElement(tag);
    for (const auto &a : attrs)
        e->setAttribute(QString::fromUtf8(a.first), QString::fromUtf8(a.second), true);
    (parent ? parent : doc.rootElement())->addChild(e, true, false);
    e->updateMatrix(nullptr, false);
    return dynamic_cast<T *>(e);
}

inline QString svgText(const QString &body)
{
    // The body goes in unescaped, so a literal & must already be written as an entity.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">") +
        body + QStringLiteral("</svg>");
}
