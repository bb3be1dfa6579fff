#pragma once

#include "edit/EditTestSupport.h"

#include "app/UserChooser.h"
#include "svg/context/CSVGContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Answers the choosers' questions from the test's own values.
class ScriptedChooser : public UserChooser
{
public:
    QString openFileName(QWidget *, const QString &caption, const QString &, const QString &filter) override
    {
        asked << caption + " " + filter;
        return file;
    }
    QString directory(QWidget *, const QString &caption, const QString &) override
    {
        asked << caption;
        return folder;
    }
    QColor color(QWidget *, const QColor &) override
    {
        asked << QStringLiteral("colour");
        return colour;
    }
    bool integer(QWidget *, const QString &title, const QString &label, int value, int minimum, int maximum, int step,
                 int *result) override
    {
        asked << QStringLiteral("%1: %2 [%3 %4..%5 by %6]").arg(title, label).arg(value).arg(minimum).arg(maximum).arg(step);
        if (number < 0)
            return false;
        *result = number;
        return true;
    }
    bool confirm(QWidget *, const UserQuestion &question) override
    {
        asked << question.title + ": " + question.text;
        questions << question;
        return answer;
    }

    QString file;
    QString folder;
    QColor colour;
    int number = -1;
    bool answer = false;
    QStringList asked;
    QList<UserQuestion> questions;
};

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
