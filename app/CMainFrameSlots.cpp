#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/DrawingDialogFactory.h"

// Command slots that open a drawing dialog or forward to a command of the
// current canvas; without a canvas they do nothing.

void CMainFrame::canvasSettings()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    QSize size;
    if (!dialogs || !dialogs->canvasSize(this, &size) || !size.isValid())
        return;
    canvasRectangle.setSize(QSizeF(size));
    if (!currentView)
        return;
    currentView->setCanvasSize(canvasRectangle);
    currentView->zoomBy(1.0001, 1.0001);
    currentView->updateGeometry();
}

void CMainFrame::OnAbout()
{
    if (DrawingDialogFactory *dialogs = DrawingDialogFactory::current())
        dialogs->about();
}

void CMainFrame::Clear()
{
    if (currentView)
        currentView->OnClear();
}

void CMainFrame::createTemplate()
{
    if (currentView)
        currentView->createTemplate();
}

void CMainFrame::OnGroup()
{
    if (currentView)
        currentView->group();
}

void CMainFrame::OnUnGroup()
{
    if (currentView)
        currentView->ungroup();
}

void CMainFrame::OnAutoGroup()
{
    if (currentView)
        currentView->OnAutoGroup();
}

void CMainFrame::OnRepairData()
{
    if (currentView)
        currentView->OnRepairData();
}

void CMainFrame::OnMergeShapes()
{
    if (currentView)
        currentView->OnMergeShapes();
}

void CMainFrame::OnCancelRuler()
{
    if (currentView)
        currentView->removeRulers();
}

void CMainFrame::printimage()
{
    if (currentView)
        currentView->OnPrintImage();
}
