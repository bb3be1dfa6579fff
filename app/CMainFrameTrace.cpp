/*
 * Passes the contour and vectorizing commands to the current view, if any.
 */
#include "CMainFrame.h"

#include "CSVGView.h"

void CMainFrame::OnImageContour()
{
    if (currentView)
        currentView->traceImage();
}

void CMainFrame::OnVectorEngine()
{
    if (currentView)
        currentView->vectorizeImage();
}
