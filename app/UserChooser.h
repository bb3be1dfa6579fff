#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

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
// that nothing modal blocks them. Without one every question is cancelled.
class UserChooser
{
public:
    virtual ~UserChooser() = default;
    // An existing file, or empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // An existing folder, or empty when cancelled.
    virtual QString directory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // An invalid colour when cancelled.
    virtual QColor color(QWidget *parent, const QColor &initial) = 0;
    // False when cancelled.
    virtual bool integer(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                         int maximum, int step, int *result) = 0;
    // True when the accepting button was pressed.
    virtual bool confirm(QWidget *parent, const UserQuestion &question) = 0;

    static UserChooser &current();
    // Not owned; null restores the cancelling chooser.
    static void install(UserChooser *chooser);
};
