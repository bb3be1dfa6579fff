#pragma once

#include "app/FileChooser.h"

#include <QList>
#include <QStringList>

// Answers file dialogs from a script: each call takes the next answer; an
// empty answer is a cancelled dialog.
class ScriptedChooser : public FileChooser
{
public:
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << caption + "|" + folder + "|" + filter;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QStringList openFileNames(QWidget *, const QString &caption, const QString &, const QString &filter) override
    {
        asked << caption + "|" + filter;
        return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
    QStringList saveAnswers;
    QList<QStringList> openAnswers;
    QStringList asked;
};
