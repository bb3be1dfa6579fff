/*
 * Answers the UserChooser interface with modal Qt dialogs; the class has no data members, so one
 * instance can serve any number of callers in turn.
 */
#pragma once

#include "app/UserChooser.h"

// The program's choosers: Qt's file, folder, colour and number dialogs and message boxes.
class DialogUserChooser : public UserChooser
{
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                              const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString directory(QWidget *parent, const QString &caption, const QString &dir) override;
    // Returns an invalid colour when cancelled.
    QColor color(QWidget *parent, const QColor &initial) override;
    // True when accepted; only then is *result written, and result may be null.
    bool integer(QWidget *parent, const QString &title, const QString &label, int value, int minimum, int maximum,
                 int step, int *result) override;
    bool confirm(QWidget *parent, const UserQuestion &question) override;
};
