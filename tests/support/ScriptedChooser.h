/*
 * Stands in for the dialogs: each call appends a line to one shared log, then returns what the
 * test stored beforehand, without opening a window. Single file, folder, colour, number and
 * confirmation answers stay in force until the test changes them, while save and multiple-open
 * answers are queues used up from the front.
 */
#pragma once

#include "app/UserChooser.h"

#include <QList>
#include <QStringList>

// Answers the choosers' questions from the test's own values.
class ScriptedChooser : public UserChooser
{
public:
    QString openFileName(QWidget *, const QString &caption, const QString &, const QString &filter) override
    {
        asked << caption + " " + filter;
        return file;
    }
    QString directory(QWidget *, const QString &caption, const QString &) override
    {
        asked << caption;
        return folder;
    }
    QColor color(QWidget *, const QColor &) override
    {
        asked << QStringLiteral("colour");
        return colour;
    }
    bool integer(QWidget *, const QString &title, const QString &label, int value, int minimum, int maximum, int step,
                 int *result) override
    {
        // Title "Size", label "Width", value 5, range 1 to 10 and step 1 are logged as "Size:
        // Width [5 1..10 by 1]".
        asked << QStringLiteral("%1: %2 [%3 %4..%5 by %6]").arg(title, label).arg(value).arg(minimum).arg(maximum).arg(step);
        if (number < 0)
            return false;
        *result = number;
        return true;
    }
    // Save and multiple-open dialogs take the next scripted answer; an empty
    // answer is a cancelled dialog.
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        // The folder here is the caller's argument, which hides the member of the same name.
        asked << caption + "|" + folder + "|" + filter;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QStringList openFileNames(QWidget *, const QString &caption, const QString &, const QString &filter) override
    {
        asked << caption + "|" + filter;
        return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
    bool confirm(QWidget *, const UserQuestion &question) override
    {
        asked << question.title + ": " + question.text;
        questions << question;
        return answer;
    }

    QString file;
    QString folder;
    QColor colour;
    // Negative means a cancelled dialog: integer() returns false and leaves the result untouched.
    // Other values are passed on without a check against the range.
    int number = -1;
    bool answer = false;
    QStringList asked;
    QList<UserQuestion> questions;
    QStringList saveAnswers;
    QList<QStringList> openAnswers;
};
