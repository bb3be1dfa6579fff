/*
 * Gives the nesting dialogs one place to ask for boxes: current() returns the installed prompter,
 * or a built-in one backed by QMessageBox when none is installed.
 */
#include "nesting/onlinedialog/NestingPrompter.h"

#include <QMessageBox>

namespace {

class MessageBoxes : public NestingPrompter
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        QMessageBox::warning(parent, title, text);
    }
    void critical(QWidget *parent, const QString &title, const QString &text) override
    {
        QMessageBox::critical(parent, title, text);
    }
    bool question(QWidget *parent, const QString &title, const QString &text) override
    {
        // No is the default button, and closing the box also counts as no.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
};

// Must outlive its use: whoever installs it keeps ownership.
NestingPrompter *g_installed = nullptr;

} // namespace

NestingPrompter &NestingPrompter::current()
{
    static MessageBoxes boxes;
    return g_installed ? *g_installed : boxes;
}

void NestingPrompter::install(NestingPrompter *prompter)
{
    g_installed = prompter;
}
