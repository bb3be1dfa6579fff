// The table of canvas commands that the window's actions and slots run.
#include "CommandTestSupport.h"

#include "app/CanvasCommand.h"

#include <QAction>
#include <QMetaMethod>

namespace {

// Both loops walk the ids as consecutive integers from Undo to CheckOpenTool, ends included. A
// command whose id lies outside this range is not tested.
constexpr int kFirstCommand = int(CanvasCommandId::Undo);
constexpr int kLastCommand = int(CanvasCommandId::CheckOpenTool);

// Compares the bare name without parameter types. The walk from 0 includes methods inherited from
// base classes, so a match there counts too.
bool hasInvokable(const QMetaObject *meta, const char *name)
{
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

} // namespace

TEST_F(CommandFixture, EveryCommandIsFoundByItsIdAndReachedByItsSlotName)
{
    for (int i = kFirstCommand; i <= kLastCommand; ++i) {
        const CanvasCommand &command = CanvasCommand::of(CanvasCommandId(i));
        // Catches a table row out of step with the enum, where the lookup would hand back a
        // neighbour's command.
        EXPECT_EQ(int(command.id), i);
        EXPECT_TRUE(hasInvokable(frame->metaObject(), command.name)) << command.name;
    }
}

TEST_F(CommandFixture, CommandsThatNeedASelectionSayItIsMissingAndChangeNothing)
{
    addRect(doc(), 100, 100, 40, 20);
    addRect(doc(), 160, 130, 30, 30);
    doc().clearSelection();
    frame->currentView->setTool(CSVGTools::Select);
    // Taken once before the loop: each refused command must leave the same text, so a change made
    // by one also shows in the checks after it.
    const QString before = drawing();
    int checked = 0;
    for (int i = kFirstCommand; i <= kLastCommand; ++i) {
        const CanvasCommand &command = CanvasCommand::of(CanvasCommandId(i));
        if (command.need != CanvasCommand::NeedsSelection)
            continue;
        ++checked;
        // Emptied for each command, so the list comparison below proves exactly one warning from
        // this command.
        EditTestEnvironment::prompter.messages.clear();
        EXPECT_FALSE(frame->currentView->runCommand(command.id, QSize(10, 10))) << command.name;
        EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{"Warning: No selected pieces!"})
            << command.name;
        EXPECT_EQ(drawing(), before) << command.name;
        EXPECT_EQ(doc().currentTool(), CSVGTools::Select) << command.name;
    }
    // Without a lower bound the test would pass even if no row were marked NeedsSelection.
    EXPECT_GE(checked, 5);
    EXPECT_TRUE(dialogs.opened.isEmpty());
}

TEST_F(CommandFixture, ActionsRunTheirCommandsAndCheckableOnesHandOverTheirState)
{
    addRect(doc(), 100, 100, 40, 20);
    addRect(doc(), 160, 130, 30, 30);
    selectAll();
    const QString before = drawing();
    frame->actionCombine->trigger();
    EXPECT_EQ(doc().rootElement()->children().size(), 1);
    frame->actionUndo->trigger();
    EXPECT_EQ(drawing(), before);

    ASSERT_TRUE(frame->actionOrientation->isCheckable());
    // Triggering a checkable action flips its state first, so the first trigger hands over true
    // and the second false.
    frame->actionOrientation->trigger();
    EXPECT_TRUE(frame->currentView->session().toolState().orthogonal);
    frame->actionOrientation->trigger();
    EXPECT_FALSE(frame->currentView->session().toolState().orthogonal);

    selectAll();
    frame->actionSplit->trigger();
    EXPECT_EQ(doc().currentTool(), CSVGTools::Split);
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());
}
