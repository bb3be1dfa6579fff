#include "WarningPrompter.h"

#include <QtGlobal>

#include <atomic>

namespace {

// Until the program installs its message-box prompter, warnings go to the log.
class LogPrompter : public WarningPrompter
{
public:
    void warning(const QString &title, const QString &text) override
    {
        qWarning("%s: %s", qPrintable(title), qPrintable(text));
    }
};

std::atomic<WarningPrompter *> g_installed{nullptr};

} // namespace

WarningPrompter &WarningPrompter::current()
{
    static LogPrompter log;
    WarningPrompter *p = g_installed.load();
    return p ? *p : log;
}

void WarningPrompter::install(WarningPrompter *prompter)
{
    g_installed.store(prompter);
}
