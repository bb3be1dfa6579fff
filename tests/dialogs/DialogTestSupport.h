/*
 * Shared ground for the dialog tests: the fixture swaps in a scripted chooser and resets the unit
 * and the recorded messages, while the helpers find a dialog's widgets and send them mouse events.
 */
#pragma once

#include "edit/EditTestSupport.h"

#include "support/ScriptedChooser.h"
#include "svg/context/CSVGContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Installs a scripted chooser for one test.
class ChooserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserChooser::install(&chooser);
        EditTestEnvironment::prompter.messages.clear();
        CSVGContext::instance().setUnit(0);
    }
    void TearDown() override
    {
        UserChooser::install(nullptr);
        CSVGContext::instance().setUnit(0);
    }
    ScriptedChooser chooser;
};

template <class W>
W *child(QWidget *parent, const char *name)
{
    // A missing widget fails the test but still returns null, so a caller that dereferences it
    // crashes after the message.
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
