#include "app/CMainFrame.h"

#include "app/CSVGView.h"

#include <QToolBar>

// The tool and edit slots run on the command road (CMainFrameSlots.cpp).

void CMainFrame::arrowmatrix() {}

void CMainFrame::drawtextfinished()
{
    if (fontToolBar)
        fontToolBar->hide();
}

void CMainFrame::filePlot()
{
    if (currentView)
        currentView->filePlot();
}

// Commands whose operations come with later work: they exist so that the
// toolbars and the QML pages can reach them by name.
