/*
 * Gives command tests a main window with one fresh canvas whose dialogs and choosers answer from
 * values set by the test. SetUp installs the fixture's own dialog and chooser objects for the
 * application to find, then opens a new canvas and gives it an empty drawing. A test adjusts the
 * answers, runs a command and reads back what was recorded. The installed pointers refer to
 * fixture members, so TearDown must withdraw them before the fixture is destroyed.
 */
#pragma once

#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/CanvasTextDialog.h"
#include "app/DrawingDialogFactory.h"
#include "support/ScriptedChooser.h"
#include "edit/CSVGTools.h"
#include "app/CMenuColor.h"
#include "app/CTabWidgetEx.h"
#include "app/CToolButtonColorMenu.h"
#include "svg/context/CSVGContext.h"

#include <QTest>

// A text dialog that only records the picked point.
class RecordingTextDialog : public CanvasTextDialog
{
public:
    using CanvasTextDialog::CanvasTextDialog;
    void setPosition(const QPointF &point) override { picked << point; }
    QList<QPointF> picked;
};

// Answers every dialog with the test's values; accepted unless told otherwise.
class ScriptedDialogs : public DrawingDialogFactory
{
public:
    QString gradientFragment() override { return accept ? gradient : QString(); }
    QString patternFragment() override { return accept ? pattern : QString(); }
    // The size is written even when accept is false, so a caller must go by the return value.
    bool canvasSize(QWidget *, QSize *size) override
    {
        *size = canvas;
        return accept;
    }
    bool offsetDistance(QWidget *, bool inward, const QString &title, double *distance) override
    {
        // The flag is formatted as a number: title "Offset" with inward true records "Offset 1",
        // with false "Offset 0".
        opened << QStringLiteral("%1 %2").arg(title).arg(inward);
        *distance = offset;
        return accept;
    }
    bool resizeTo(QWidget *, const QSizeF &start, QSizeF *result) override
    {
        started = start;
        *result = resize;
        return accept;
    }
    void about() override { opened << QStringLiteral("about"); }
    CanvasTextDialog *createTextDialog(CSVGView *, const QPointF &, QWidget *parent) override
    {
        return new RecordingTextDialog(parent);
    }

    bool accept = true;
    QString gradient;
    QString pattern;
    QSize canvas{3000, 1000};
    double offset = 2.0;
    QSizeF resize{50, 40};
    QSizeF started;
    QStringList opened;
};

// A main window with one canvas, the scripted dialogs and choosers installed.
class CommandFixture : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        DrawingDialogFactory::install(&dialogs);
        UserChooser::install(&choices);
        EditTestEnvironment::prompter.messages.clear();
        frame->fileNew();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use doc()
        // without a null check.
        ASSERT_NE(frame->currentView, nullptr);
        newDrawing(doc(), 1000, 500);
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        DrawingDialogFactory::install(nullptr);
        UserChooser::install(nullptr);
    }
    CSVGDocument &doc() { return frame->currentView->document(); }
    QString drawing() { return doc().toSvgText(); }
    void selectAll()
    {
        // Visits direct children of the root; shapes nested in a group are not selected one by
        // one.
        for (CSVGElement *e : doc().rootElement()->children())
            if (e->isShape())
                doc().selectElement(e, Qt::green);
    }

    ScriptedDialogs dialogs;
    ScriptedChooser choices;
};
