/*
 * Lets edit tests run without modal boxes and build small drawings in a line or two. Including it
 * registers a global test environment that installs a recording prompter before the first test and
 * removes it after the last. The message list outlives single tests, so a test that counts
 * warnings must clear it first. The shape helpers go through addElement, which attaches the new
 * element to the given parent, or to the root when there is none.
 */
#pragma once

#include "tests/support/SessionDocument.h"
#include "tests/support/TempSettings.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"
#include "geometry/WarningPrompter.h"

#include <QStringList>

#include <gtest/gtest.h>

// A prompter that records warnings instead of showing modal boxes.
class RecordingPrompter : public WarningPrompter
{
public:
    void warning(const QString &title, const QString &text) override { messages << title + ": " + text; }
    QStringList messages;
};

class EditTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { WarningPrompter::install(&prompter); }
    void TearDown() override { WarningPrompter::install(nullptr); }
    static RecordingPrompter prompter;
};

inline RecordingPrompter EditTestEnvironment::prompter;
// An inline variable gives the whole test program one registration, however many sources include
// this header. GoogleTest takes ownership of the environment, so nothing here deletes it.
inline ::testing::Environment *const g_editEnvironment =
    ::testing::AddGlobalTestEnvironment(new EditTestEnvironment);

inline CSVGElement *addElement(CSVGDocument &doc, const QString &tag,
                               std::initializer_list<std::pair<const char *, QString>> attrs,
                               CSVGElement *parent = nullptr)
{
    CSVGElement *e = doc.createElement(tag);
    for (const auto &a : attrs)
        e->setAttribute(QString::fromUtf8(a.first), a.second, true);
    CSVGElement *p = parent ? parent : doc.rootElement();
    p->addChild(e, true, false);
    e->updateMatrix(p, false);
    return e;
}

inline CSVGElement *addRect(CSVGDocument &doc, double x, double y, double w, double h, CSVGElement *parent = nullptr)
{
    return addElement(doc, "rect",
                      {{"x", QString::number(x)}, {"y", QString::number(y)}, {"width", QString::number(w)},
                       {"height", QString::number(h)}},
                      parent);
}

inline CSVGElement *addPath(CSVGDocument &doc, const QString &d, CSVGElement *parent = nullptr)
{
    return addElement(doc, "path", {{"d", d}}, parent);
}

// A drawing with a page of the given size.
inline void newDrawing(CSVGDocument &doc, double width = 1000, double height = 500)
{
    doc.newDocument();
    doc.setPageRect(QRectF(0, 0, width, height));
}
