#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// A question box: its title, text and two buttons.
struct UserQuestion
{
    QMessageBox::Icon icon = QMessageBox::Question;
    QString title;
    QString text;
    QString acceptText;
    QString rejectText;
    bool acceptIsDefault = true;
    bool fixedSize = false;
};

// Where commands ask the user for a file, a folder, a colour, a number or an
// answer. The program installs the dialog chooser; tests install their own, so
// that nothing modal blocks them. This base cancels every question (and logs
// it): a chooser answers only the questions it overrides.
class UserChooser
{
public:
    virtual ~UserChooser() = default;
    // An existing file, or empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter);
    // Existing files in the order chosen; empty when cancelled.
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter);
    // The name to save under; empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter);
    // An existing folder, or empty when cancelled.
    virtual QString directory(QWidget *parent, const QString &caption, const QString &dir);
    // An invalid colour when cancelled.
    virtual QColor color(QWidget *parent, const QColor &initial);
    // False when cancelled.
    virtual bool integer(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                         int maximum, int step, int *result);
    // True when the accepting button was pressed.
    virtual bool confirm(QWidget *parent, const UserQuestion &question);

    static UserChooser &current();
    // Not owned; null restores the cancelling chooser.
    static void install(UserChooser *chooser);
};
