#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/DrawingDialogFactory.h"
#include "svg/context/CSVGContext.h"

// Command slots that open a drawing dialog or forward to a command of the
// current canvas; without a canvas they do nothing.

void CMainFrame::canvasSettings()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs)
        return;
    QSize size;
    if (dialogs->canvasSize(this, &size) && size.isValid())
        canvasRectangle.setSize(QSizeF(size));
    // Cancelled too: the view takes the canvas rectangle as it stands.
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

void CMainFrame::OnFillUrl(const QString &str)
{
    if (!currentView)
        return;
    currentView->OnFillUrl(str);
    updateActions();
}

void CMainFrame::expand()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    const QSizeF start(CSVGContext::textToNumber(currentView->selectionWidthText()),
                       CSVGContext::textToNumber(currentView->selectionHeightText()));
    QSizeF result;
    if (!dialogs->resizeTo(this, start, &result))
        return;
    const int width = int(result.width());
    const int height = int(result.height());
    // A side that truncates to nothing would flatten the pieces: nothing is resized.
    if (width < 1 || height < 1)
        return;
    currentView->OnZoomSize(width, height, true);
}

void CMainFrame::offset()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    double distance = 0;
    if (dialogs->offsetDistance(this, false, tr("Expand"), &distance))
        currentView->OnOffsetSelection(distance, 0.01, 1, 0);
}

void CMainFrame::PartialExpand()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    double distance = 0;
    if (dialogs->offsetDistance(this, true, tr("Inset Expansion"), &distance))
        currentView->PartialExpand(distance);
}

void CMainFrame::undo()
{
    if (currentView)
        currentView->OnUndo();
}

void CMainFrame::redo()
{
    if (currentView)
        currentView->OnRedo();
}

void CMainFrame::Delete()
{
    if (currentView)
        currentView->OnDel();
}

void CMainFrame::OnLock()
{
    if (currentView)
        currentView->OnLock();
    updateActions();
}

void CMainFrame::OnUnlock()
{
    if (currentView)
        currentView->OnUnlock();
    updateActions();
}

void CMainFrame::createTearLine(bool b)
{
    if (currentView)
        currentView->createTearLine(b);
    updateActions();
}

void CMainFrame::drawimage()
{
    if (currentView)
        currentView->OnDrawImage();
}

void CMainFrame::drawcontinue()
{
    if (currentView)
        currentView->OnDrawContinue();
}

// Slots that only forward to the canvas command of the same name.
#define DRAVO_FORWARD(slot, command)                                                                                   \
    void CMainFrame::slot()                                                                                            \
    {                                                                                                                  \
        if (currentView)                                                                                               \
            currentView->command();                                                                                    \
    }
DRAVO_FORWARD(layertop, layertop)
DRAVO_FORWARD(mirrorbottom, mirrorbottom)
DRAVO_FORWARD(alignleft, alignleft)
DRAVO_FORWARD(aligntop, aligntop)
DRAVO_FORWARD(alignright, alignright)
DRAVO_FORWARD(alignbottom, alignbottom)
DRAVO_FORWARD(alignverline, alignverline)
DRAVO_FORWARD(alignhorline, alignhorline)
DRAVO_FORWARD(alignhorspace, alignhorspace)
DRAVO_FORWARD(alignverspace, alignverspace)
DRAVO_FORWARD(alignsamewidth, alignsamewidth)
DRAVO_FORWARD(alignsameheight, alignsameheight)
DRAVO_FORWARD(alignsamesize, alignsamesize)
DRAVO_FORWARD(OnAlignLeftTop, OnAlignLeftTop)
DRAVO_FORWARD(OnAlignLeftBottom, OnAlignLeftBottom)
DRAVO_FORWARD(OnShowRule, OnShowRule)
DRAVO_FORWARD(OnShowGrid, OnShowGrid)
#undef DRAVO_FORWARD

void CMainFrame::Orientation(bool checked)
{
    if (currentView)
        currentView->Orientation(checked);
}

void CMainFrame::OnPositionColor(bool checked)
{
    if (currentView)
        currentView->OnPositionColor(checked);
}

void CMainFrame::OnComment(bool checked)
{
    if (currentView)
        currentView->OnComment(checked);
}
