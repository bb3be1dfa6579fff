/*
 * Turns slot calls into canvas commands. Plain slots are generated by two macros and go straight
 * to runCanvasCommand, which passes the id and an optional value to the current view. Slots that
 * need input first ask the current DrawingDialogFactory and send their command only once the user
 * has confirmed usable values. The factory may be absent, so each dialog slot tests it before use.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/DrawingDialogFactory.h"
#include "edit/CSVGSelectionQueries.h"
#include "svg/context/CSVGContext.h"

// The slots that QML pages, tests and the toolbars call by name: each opens a
// drawing dialog or runs its command on the current canvas; without a canvas
// they do nothing.

void CMainFrame::runCanvasCommand(CanvasCommandId id, const QVariant &argument)
{
    // With no canvas the command is dropped, but its table entry is still consulted: one flagged
    // AlwaysRefreshActions refreshes the actions, which then end up disabled for editing.
    if (currentView)
        currentView->runCommand(id, argument);
    else if (CanvasCommand::of(id).after & CanvasCommand::AlwaysRefreshActions)
        updateActions();
}

// Works without a canvas too: the confirmed size is then just kept in canvasRectangle, which later
// calls pass on to a view.
void CMainFrame::canvasSettings()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs)
        return;
    // A default QSize is -1 by -1 and so invalid; a dialog that accepts without filling it in
    // leaves the rectangle unchanged. Zero counts as valid here.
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

// Needs the dialog factory but no canvas.
void CMainFrame::OnAbout()
{
    if (DrawingDialogFactory *dialogs = DrawingDialogFactory::current())
        dialogs->about();
}

// Asks for a new size of the selection, offering its present width and height as the start. Both
// are read as text from the selection queries and turned back into numbers, so the dialog starts
// from the same figures the queries report.
void CMainFrame::expand()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    CSVGDocument *document = &currentView->document();
    const QSizeF start(CSVGContext::textToNumber(CSVGSelectionQueries::selectionWidthText(document)),
                       CSVGContext::textToNumber(CSVGSelectionQueries::selectionHeightText(document)));
    QSizeF result;
    if (!dialogs->resizeTo(this, start, &result))
        return;
    // Fractions are cut, not rounded: 120.9 by 45.2 becomes 120 by 45, while 120.9 by 0.8 becomes
    // 120 by 0 and is refused below.
    const int width = int(result.width());
    const int height = int(result.height());
    // A side that truncates to nothing would flatten the pieces: nothing is resized.
    if (width < 1 || height < 1)
        return;
    runCanvasCommand(CanvasCommandId::ResizeSelection, QSize(width, height));
}

// Sends the distance only if the dialog is accepted; a cancelled dialog changes nothing.
// PartialExpand follows the same path, but passes true to the dialog and runs a command of its
// own.
void CMainFrame::offset()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    double distance = 0;
    if (dialogs->offsetDistance(this, false, tr("Expand"), &distance))
        runCanvasCommand(CanvasCommandId::OffsetSelection, distance);
}

void CMainFrame::PartialExpand()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs || !currentView || !currentView->hasSelection(true))
        return;
    double distance = 0;
    if (dialogs->offsetDistance(this, true, tr("Inset Expansion"), &distance))
        runCanvasCommand(CanvasCommandId::PartialExpand, distance);
}

// Defines one slot without a value. DRAVO_CANVAS_COMMAND(layertop, BringToFront) becomes void
// CMainFrame::layertop() with a call of runCanvasCommand(CanvasCommandId::BringToFront), the
// argument being left to its default.
#define DRAVO_CANVAS_COMMAND(slot, id)                                                                                 \
    void CMainFrame::slot() { runCanvasCommand(CanvasCommandId::id); }
// The same for a slot with one parameter, which travels as a QVariant: createTearLine(true) sends
// TearLine with the value true. The type therefore has to be one that converts to QVariant
// implicitly, as bool and QString do.
#define DRAVO_CANVAS_COMMAND_WITH(slot, type, id)                                                                      \
    void CMainFrame::slot(type value) { runCanvasCommand(CanvasCommandId::id, value); }
// The first name is the slot, the second the command, and they often differ: arrow runs
// AddNodeTool. Each line is a member definition, so the class must declare that slot with the same
// parameter type, including const and reference. Renaming a slot breaks callers that find it by
// name at run time; such a break shows no compile error. Both macros are undefined after the list,
// so they stay local to it.
DRAVO_CANVAS_COMMAND(undo, Undo)
DRAVO_CANVAS_COMMAND(redo, Redo)
DRAVO_CANVAS_COMMAND(copy, Copy)
DRAVO_CANVAS_COMMAND(paste, Paste)
DRAVO_CANVAS_COMMAND(Delete, Delete)
DRAVO_CANVAS_COMMAND(Clear, Clear)
DRAVO_CANVAS_COMMAND(OnGroup, Group)
DRAVO_CANVAS_COMMAND(OnUnGroup, Ungroup)
DRAVO_CANVAS_COMMAND(OnAutoGroup, AutoGroup)
DRAVO_CANVAS_COMMAND(OnMergeShapes, MergeShapes)
DRAVO_CANVAS_COMMAND(OnRepairData, RepairData)
DRAVO_CANVAS_COMMAND(OnLock, Lock)
DRAVO_CANVAS_COMMAND(OnUnlock, Unlock)
DRAVO_CANVAS_COMMAND(layertop, BringToFront)
DRAVO_CANVAS_COMMAND(alignleft, AlignLeft)
DRAVO_CANVAS_COMMAND(aligntop, AlignTop)
DRAVO_CANVAS_COMMAND(alignright, AlignRight)
DRAVO_CANVAS_COMMAND(alignbottom, AlignBottom)
DRAVO_CANVAS_COMMAND(alignverline, AlignVerticalCenter)
DRAVO_CANVAS_COMMAND(alignhorline, AlignHorizontalCenter)
DRAVO_CANVAS_COMMAND(alignhorspace, DistributeHorizontally)
DRAVO_CANVAS_COMMAND(alignverspace, DistributeVertically)
DRAVO_CANVAS_COMMAND(alignsamewidth, SameWidth)
DRAVO_CANVAS_COMMAND(alignsameheight, SameHeight)
DRAVO_CANVAS_COMMAND(alignsamesize, SameSize)
DRAVO_CANVAS_COMMAND(mirrorbottom, MirrorBottom)
DRAVO_CANVAS_COMMAND(OnAlignLeftTop, MoveToLeftTop)
DRAVO_CANVAS_COMMAND(OnAlignLeftBottom, MoveToLeftBottom)
DRAVO_CANVAS_COMMAND(OnShowGrid, ShowGrid)
DRAVO_CANVAS_COMMAND(OnShowRule, ShowRule)
DRAVO_CANVAS_COMMAND(createTemplate, Template)
DRAVO_CANVAS_COMMAND(OnCancelRuler, CancelRulers)
DRAVO_CANVAS_COMMAND(printimage, PrintImages)
DRAVO_CANVAS_COMMAND(drawimage, InsertImage)
DRAVO_CANVAS_COMMAND(drawcontinue, ContinuePath)
DRAVO_CANVAS_COMMAND(NestKit, Nest)
DRAVO_CANVAS_COMMAND(drawline, LineTool)
DRAVO_CANVAS_COMMAND(drawrect, RectTool)
DRAVO_CANVAS_COMMAND(drawcircle, CircleTool)
DRAVO_CANVAS_COMMAND(drawellipse, EllipseTool)
DRAVO_CANVAS_COMMAND(drawpolyline, PolylineTool)
DRAVO_CANVAS_COMMAND(drawpolygon, PolygonTool)
DRAVO_CANVAS_COMMAND(drawpath, PathTool)
DRAVO_CANVAS_COMMAND(drawtext, TextTool)
DRAVO_CANVAS_COMMAND(zoomin, ZoomInTool)
DRAVO_CANVAS_COMMAND(zoomout, ZoomOutTool)
DRAVO_CANVAS_COMMAND(ruler, RulerTool)
DRAVO_CANVAS_COMMAND(MovePoint, MovePointTool)
DRAVO_CANVAS_COMMAND(arrow, AddNodeTool)
DRAVO_CANVAS_COMMAND(mirrorright, MirrorRightTool)
DRAVO_CANVAS_COMMAND(SplitShape, SplitTool)
DRAVO_CANVAS_COMMAND(CutCurve, CutCurveTool)
DRAVO_CANVAS_COMMAND(DeletePoint, DeletePointTool)
DRAVO_CANVAS_COMMAND(DeleteFeature, DeleteFeatureTool)
DRAVO_CANVAS_COMMAND_WITH(CheckOpen, bool, CheckOpenTool)
DRAVO_CANVAS_COMMAND_WITH(drawcustom, QString, CustomShapeTool)
DRAVO_CANVAS_COMMAND_WITH(OnFillUrl, const QString &, FillUrl)
DRAVO_CANVAS_COMMAND_WITH(createTearLine, bool, TearLine)
DRAVO_CANVAS_COMMAND_WITH(Orientation, bool, Orientation)
DRAVO_CANVAS_COMMAND_WITH(OnPositionColor, bool, ShowPositionColor)
DRAVO_CANVAS_COMMAND_WITH(OnComment, bool, ShowComment)
#undef DRAVO_CANVAS_COMMAND_WITH
#undef DRAVO_CANVAS_COMMAND
