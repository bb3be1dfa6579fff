/*
 * Answers every question as if the user had cancelled, and holds the one chooser the process uses.
 * Callers go through current(), which returns the installed chooser or else this base. After
 * install(), a reference taken earlier still leads to the old chooser.
 */
#include "app/UserChooser.h"

#include <atomic>

namespace {

std::atomic<UserChooser *> g_installed{nullptr};

} // namespace

QString UserChooser::openFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    qWarning("no chooser for \"%s\"", qPrintable(caption));
    return {};
}

QStringList UserChooser::openFileNames(QWidget *, const QString &caption, const QString &, const QString &)
{
    qWarning("no chooser for \"%s\"", qPrintable(caption));
    return {};
}

QString UserChooser::saveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    qWarning("no chooser for \"%s\"", qPrintable(caption));
    return {};
}

QString UserChooser::directory(QWidget *, const QString &caption, const QString &)
{
    qWarning("no chooser for \"%s\"", qPrintable(caption));
    return {};
}

QColor UserChooser::color(QWidget *, const QColor &)
{
    return {};
}

// Leaves *result unwritten, so a caller may rely on it only after true.
bool UserChooser::integer(QWidget *, const QString &title, const QString &, int, int, int, int, int *)
{
    qWarning("no chooser for \"%s\"", qPrintable(title));
    return false;
}

bool UserChooser::confirm(QWidget *, const UserQuestion &question)
{
    qWarning("%s: %s (cancelled)", qPrintable(question.title), qPrintable(question.text));
    return false;
}

UserChooser &UserChooser::current()
{
    static UserChooser cancelling;
    UserChooser *chooser = g_installed.load();
    return chooser ? *chooser : cancelling;
}

// The chooser must stay alive until another or null is installed, since current() dereferences the
// stored pointer.
void UserChooser::install(UserChooser *chooser)
{
    g_installed.store(chooser);
}
