#pragma once

#include <QString>

class QWidget;

// The boxes of the nesting dialogs. The default shows message boxes; tests
// install one that records and answers.
class NestingPrompter
{
public:
    virtual ~NestingPrompter() = default;
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;
    // True for yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;

    static NestingPrompter &current();
    // Not owned; null restores the message boxes.
    static void install(NestingPrompter *prompter);
};
