#pragma once

#include "../plot_dialog/PlotDialogSupport.h"

#include "cloud/SaveFile.h"
#include "geometry/WarningPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Installed while it lives: records the boxes the cloud layer shows through
// the prompter. A box shown any other way is not recorded (and would block).
class PromptRecorder : public WarningPrompter
{
public:
    PromptRecorder() { WarningPrompter::install(this); }
    ~PromptRecorder() override { WarningPrompter::install(nullptr); }
    void warning(const QString &title, const QString &text) override
    {
        titles << title;
        texts << text;
    }
    bool saw(const QString &text) const { return texts.contains(text); }
    QStringList titles;
    QStringList texts;
};

// Types the name into the cloud save dialog and presses one of its buttons;
// returns the outcome (empty on success) once the boxes shown on the way are answered.
inline QString saveThroughDialog(SaveFile &dialog, const QString &name, const char *button, PromptRecorder &answerer)
{
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileName"));
    field->clear();
    // The test keyboard types ASCII only; other characters arrive as an input method would.
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(field, name);
    else
        field->insert(name);
    QString outcome = QStringLiteral("<none>");
    const QMetaObject::Connection connection =
        QObject::connect(&dialog, &SaveFile::saveFinished, &dialog, [&](const QString &failure) { outcome = failure; });
    dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    waitUntil([&] { return outcome != QLatin1String("<none>") && !dialog.isBusy(); }, 60000);
    waitUntil([&] { return !answerer.texts.isEmpty(); }, 3000);
    QObject::disconnect(connection);
    return outcome;
}
