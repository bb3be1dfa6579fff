#pragma once

class CMainFrame;
class QAction;

// One command of the main window: its field, the text given at creation, the
// text a language change sets (null: the creation text), its picture and its slot.
struct CMainFrameActionSpec
{
    QAction *CMainFrame::*field;
    const char *text;
    const char *retranslated;
    const char *picture;
    void (CMainFrame::*slot)();
    void (CMainFrame::*toggled)(bool);
};

const CMainFrameActionSpec *mainFrameActionSpecs(int &count);
