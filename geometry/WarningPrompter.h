#pragma once

#include <QString>

// Where the editing operations show their modal warnings. The program
// installs a message-box prompter at start-up; tests and batch callers
// install their own so that no modal box ever blocks them. Without one the
// warning is logged.
class WarningPrompter
{
public:
    virtual ~WarningPrompter() = default;
    virtual void warning(const QString &title, const QString &text) = 0;
    // A notice that is no warning (a success, a hint): the program shows it
    // with the information icon; prompters that do not tell them apart take
    // it as a warning.
    virtual void information(const QString &title, const QString &text) { warning(title, text); }

    // The installed prompter, else the logging one.
    static WarningPrompter &current();
    // Installs prompter (not owned); null restores logging.
    static void install(WarningPrompter *prompter);
};
