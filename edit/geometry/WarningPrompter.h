#pragma once

#include <QString>

// Where the editing operations show their modal warnings. The default shows
// a message box over the active window; tests and batch callers install
// their own so that no modal box ever blocks them.
class WarningPrompter
{
public:
    virtual ~WarningPrompter() = default;
    virtual void warning(const QString &title, const QString &text) = 0;

    // The installed prompter, else the message-box one.
    static WarningPrompter &current();
    // Installs prompter (not owned); null restores the message box.
    static void install(WarningPrompter *prompter);
};
