#include "app/UserChooser.h"

#include <atomic>

namespace {

// Until the program installs its dialogs, every question is cancelled and logged.
class CancellingChooser : public UserChooser
{
public:
    QString openFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        qWarning("no chooser for \"%s\"", qPrintable(caption));
        return {};
    }
    QString directory(QWidget *, const QString &caption, const QString &) override
    {
        qWarning("no chooser for \"%s\"", qPrintable(caption));
        return {};
    }
    QColor color(QWidget *, const QColor &) override { return {}; }
    bool integer(QWidget *, const QString &title, const QString &, int, int, int, int, int *) override
    {
        qWarning("no chooser for \"%s\"", qPrintable(title));
        return false;
    }
    bool confirm(QWidget *, const UserQuestion &question) override
    {
        qWarning("%s: %s (cancelled)", qPrintable(question.title), qPrintable(question.text));
        return false;
    }
};

std::atomic<UserChooser *> g_installed{nullptr};

} // namespace

UserChooser &UserChooser::current()
{
    static CancellingChooser cancelling;
    UserChooser *chooser = g_installed.load();
    return chooser ? *chooser : cancelling;
}

void UserChooser::install(UserChooser *chooser)
{
    g_installed.store(chooser);
}
