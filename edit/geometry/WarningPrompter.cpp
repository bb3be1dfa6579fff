/*
 * Keeps one process-wide choice of where warnings go, falling back to a message box, or to the log
 * when no widget application runs.
 */
#include "WarningPrompter.h"

#include <QApplication>
#include <QMessageBox>

#include <atomic>

namespace {

class MessageBoxPrompter : public WarningPrompter
{
public:
    void warning(const QString &title, const QString &text) override
    {
        // Without a widget application there is no window to show a box in.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QMessageBox::warning(QApplication::activeWindow(), title, text, QMessageBox::Ok);
        else
            qWarning("%s: %s", qPrintable(title), qPrintable(text));
    }
};

std::atomic<WarningPrompter *> g_installed{nullptr};

} // namespace

WarningPrompter &WarningPrompter::current()
{
    static MessageBoxPrompter messageBox;
    // Read once, so the pointer tested is the one used even if install runs meanwhile.
    WarningPrompter *p = g_installed.load();
    return p ? *p : messageBox;
}

void WarningPrompter::install(WarningPrompter *prompter)
{
    // The prompter must outlive its use: install null or another before destroying it.
    g_installed.store(prompter);
}
