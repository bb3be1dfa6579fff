/*
 * Checks what a refresh of the main window does to its actions, its text and colour widgets and
 * its tab titles. A test brings the frame into a state, such as no current view, a tear line in
 * the document or changed session flags, then runs updateActions() or a tab change and reads the
 * result back. The tests make that call themselves between a change and its check.
 */
#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontComboBox>
#include <QSignalSpy>
#include <QToolBar>

namespace {

// Joins the bars in the order upper, lower, edit. The tear line test compares the enabled texts as
// an ordered list, so another order here would fail it.
QList<QAction *> toolbarActions(CMainFrame *frame)
{
    return frame->block2Upper->actions() + frame->block2Lower->actions() + frame->editToolBar->actions();
}

// The attribute sits on the path and not on the group around it, so a refresh has to look inside
// the group to find it.
void addTearLine(CSVGDocument &doc)
{
    CSVGElement *group = addElement(doc, "g", {});
    addElement(doc, "path", {{"d", "M 0 50 L 300 50"}, {"tear_line", "true"}}, group);
}

} // namespace

TEST_F(MainFrameFixture, WithoutAViewOnlyTheManagedSetIsDisabled)
{
    ASSERT_NE(frame->currentView, nullptr);
    frame->updateActions();
    EXPECT_TRUE(frame->actionDelete->isEnabled());
    // Turned off by hand so that the check at the end can tell a refresh that leaves this action
    // alone from one that enables it.
    frame->actionImportFile->setEnabled(false);

    frame->currentView = nullptr;
    frame->updateActions();
    for (QAction *action : {frame->actionUndo, frame->actionSave, frame->actionPaste, frame->actionSeparationLine,
                            frame->actionModelAlbum, frame->actionAlignTop, frame->actionLock})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QWidget *widget : QList<QWidget *>{frame->fontCombo, frame->sizeCombo, frame->textColorButton,
                                            frame->strokeWidthButton, frame->dashButton, frame->strokeColorButton,
                                            frame->fillColorButton})
        EXPECT_FALSE(widget->isEnabled());
    // Without a view these keep the state they had: Delete stays on as checked above, and Import
    // stays off as set by hand.
    EXPECT_TRUE(frame->actionDelete->isEnabled());
    EXPECT_TRUE(frame->actionCanvas->isEnabled());
    EXPECT_FALSE(frame->actionImportFile->isEnabled());
    EXPECT_TRUE(frame->actionShare->isEnabled());
}

TEST_F(MainFrameFixture, AViewEnablesEveryToolbarAction)
{
    frame->currentView = nullptr;
    frame->updateActions();
    // The refresh without a view leaves Delete as it was, so it has to be turned off here for the
    // tab change to have something to enable.
    frame->actionDelete->setEnabled(false);
    frame->tabcurrentChanged(0);
    // Qt keeps hidden actions disabled whatever they are set to.
    for (QAction *action : toolbarActions(frame)) {
        if (action->isVisible()) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_TRUE(frame->actionPaste->isEnabled());
    EXPECT_TRUE(frame->strokeColorButton->isEnabled());
    EXPECT_FALSE(frame->actionSeparationLine->isChecked());
}

TEST_F(MainFrameFixture, ATearLineLeavesOnlyCuttingAndItsOwnButton)
{
    CSVGDocument &doc = frame->currentView->document();
    addTearLine(doc);
    // QAction emits toggled whenever its checked state changes, so a checked button with a count
    // of 0 means the refresh kept the signal from going out.
    QSignalSpy toggled(frame->actionSeparationLine, &QAction::toggled);
    frame->updateActions();

    QStringList enabled;
    for (QAction *action : toolbarActions(frame)) {
        if (action->isEnabled())
            enabled << action->text();
    }
    EXPECT_EQ(enabled, (QStringList{"Cutting", "Separation Line"}));
    EXPECT_TRUE(frame->actionSeparationLine->isChecked());
    EXPECT_EQ(toggled.count(), 0);
    // These are enabled yet absent from the list above, so they belong to none of the three
    // toolbars and the tear line does not touch them.
    EXPECT_TRUE(frame->actionSave->isEnabled());
    EXPECT_TRUE(frame->actionPaste->isEnabled());
    EXPECT_TRUE(frame->actionAlignTop->isEnabled());
    EXPECT_TRUE(frame->fillColorButton->isEnabled());
    EXPECT_TRUE(frame->fontCombo->isEnabled());
    EXPECT_FALSE(frame->actionDelete->isEnabled());
    EXPECT_FALSE(frame->actionImportFile->isEnabled());
}

TEST_F(MainFrameFixture, CheckedStatesFollowTheDocumentWithoutRunningCommands)
{
    EditSession &session = frame->currentView->session();
    session.setShowPositionColor(true);
    session.setShowComment(true);
    frame->currentView->setModelAlbumShown(true);
    QList<QSignalSpy *> spies;
    // A QSignalSpy cannot be copied, so the list holds pointers and the last loop deletes them.
    for (QAction *action : {frame->actionFillComment, frame->actionColor, frame->actionNote, frame->actionModelAlbum})
        spies << new QSignalSpy(action, &QAction::toggled);
    frame->updateActions();
    EXPECT_TRUE(frame->actionFillComment->isChecked());
    EXPECT_TRUE(frame->actionColor->isChecked());
    EXPECT_TRUE(frame->actionNote->isChecked());
    EXPECT_TRUE(frame->actionModelAlbum->isChecked());
    // The album dock would have been shown had the check run the command.
    EXPECT_FALSE(frame->modelAlbumDock->isVisible());
    for (QSignalSpy *spy : spies) {
        EXPECT_EQ(spy->count(), 0);
        delete spy;
    }
}

TEST_F(MainFrameFixture, RefreshMarksAModifiedFileInItsTabTitle)
{
    CSVGView *view = frame->currentView;
    view->setFilePath(QStringLiteral("/tmp/jobs/plan.svg"));
    // The title is the last part of the path, with a star while the document is modified:
    // /tmp/jobs/plan.svg gives plan.svg* and then plan.svg.
    view->document().setModified(true);
    frame->updateActions();
    EXPECT_EQ(frame->tabs()->tabText(0), QStringLiteral("plan.svg*"));
    view->document().setModified(false);
    frame->updateActions();
    EXPECT_EQ(frame->tabs()->tabText(0), QStringLiteral("plan.svg"));
}
