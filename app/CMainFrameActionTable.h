#pragma once

#include "app/CanvasCommand.h"
#include "app/MainFrameWidgets.h"

class CMainFrame;
class QAction;

// An action that runs no canvas command: its slot does the work.
constexpr CanvasCommandId NoCanvasCommand = static_cast<CanvasCommandId>(-1);

// One command of the main window: its field, the text given at creation, the
// text a language change sets (null: the creation text), its picture, and what
// it runs: a command of the current canvas (checkable ones hand it their
// state) or else a slot of the window.
struct CMainFrameActionRow
{
    QAction *MainFrameWidgets::*field;
    const char *text;
    const char *retranslated;
    const char *picture;
    CanvasCommandId command;
    bool checkable;
    void (CMainFrame::*slot)();
    void (CMainFrame::*toggled)(bool);
};

const CMainFrameActionRow *mainFrameActionRows(int &count);
