/*
 * Routes the boxes of two prompter interfaces into one list, kept in call order, for as long as
 * the object lives.
 */
#pragma once

#include <QStringList>

#include "geometry/WarningPrompter.h"
#include "nesting/onlinedialog/NestingPrompter.h"

// Records every box of the nesting dialogs and the session; answers
// questions with the given answer.
class RecordingPrompters : public NestingPrompter, public WarningPrompter
{
public:
    explicit RecordingPrompters(bool answer = false) : m_answer(answer)
    {
        NestingPrompter::install(this);
        WarningPrompter::install(this);
    }
    ~RecordingPrompters() override
    {
        // Null is installed here, not whatever was set before, so two recorders must not overlap
        // in lifetime.
        NestingPrompter::install(nullptr);
        WarningPrompter::install(nullptr);
    }

    void warning(QWidget *, const QString &title, const QString &text) override { boxes << title + ": " + text; }
    void critical(QWidget *, const QString &title, const QString &text) override { boxes << title + ": " + text; }
    bool question(QWidget *, const QString &title, const QString &text) override
    {
        // Questions are joined with "? " where messages use ": ", so a test can tell them apart in
        // the list.
        boxes << title + "? " + text;
        return m_answer;
    }
    void warning(const QString &title, const QString &text) override { boxes << title + ": " + text; }

    void setAnswer(bool answer) { m_answer = answer; }
    QStringList boxes;

private:
    bool m_answer;
};
