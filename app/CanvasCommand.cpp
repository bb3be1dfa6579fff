/*
 * Holds the table that ties each canvas command's id to a slot name, a precondition, a function
 * and the follow-up flags, and looks rows up by id. The rows are plain data: whoever runs a
 * command is expected to read the need first, call the function with a context and then act on the
 * flags. The functions capture nothing, so the canvas, drawing, session and argument reach them
 * only through that context. Small templates build the functions of rows that differ just in a
 * tool number or an editing operation, while rows that read the argument or take several steps use
 * lambdas.
 */
#include "app/CanvasCommand.h"

#include "app/CSVGView.h"
#include "app/CanvasCommandContext.h"
#include "edit/CSVGAlignment.h"
#include "edit/CSVGContentInsertion.h"
#include "edit/CSVGDataRepair.h"
#include "edit/CSVGOffsetting.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGShapeBoolean.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSize>

namespace {

using Context = CanvasCommandContext;
// Short names that keep each row of the table readable.
constexpr CanvasCommand::Need Canvas = CanvasCommand::NeedsCanvas;
constexpr CanvasCommand::Need Selection = CanvasCommand::NeedsSelection;
// For rows whose function leaves nothing to be done afterwards through the flags. It is 0, so it
// adds nothing when combined with another flag.
constexpr int Nothing = CanvasCommand::Nothing;
// The follow-up flags are ints because rows combine them with a bitwise or, and each has a bit of
// its own: IfChanged | Refresh is 1 | 4 = 5, from which both can be read back.
constexpr int IfChanged = CanvasCommand::RepaintIfChanged;
constexpr int Repaint = CanvasCommand::Repaint;
constexpr int Refresh = CanvasCommand::RefreshActions;
// A separate bit from Refresh, not a stronger value of it: Lock's Repaint | AlwaysRefresh is 2 | 8
// = 10, in which the bit of Refresh (4) is not set. Code that tests for a refresh has to look at
// both bits.
constexpr int AlwaysRefresh = CanvasCommand::AlwaysRefreshActions;

// The tool number is a template argument because a row stores a bare function pointer that takes
// nothing but the context. Each tool thus gets a function of its own with the number built in, and
// the number has to be a compile-time constant.
template <int Tool>
void chooseTool(Context &c)
{
    c.view.setTool(Tool);
}

// Wraps an operation that needs only the drawing. The auto parameter accepts functions of
// differing return types, as long as they can be called with a single document pointer; those that
// need more values, such as resizeSelection, get a lambda in their row.
template <auto Operation>
void onDocument(Context &c)
{
    // A result of the operation is dropped here, so a row can't report through it whether
    // something changed.
    Operation(&c.document);
}

// The same wrapper for operations that also work on the editing session. Redo uses it and so
// bypasses the view, while undo goes through the view's OnUndo; that is why redo's row carries
// follow-up flags and undo's has none.
template <auto Operation>
void onSession(Context &c)
{
    Operation(&c.document, c.session);
}

// The name is the main window's slot that runs the command.
const CanvasCommand commands[] = {
    {CanvasCommandId::Undo, "undo", Canvas, [](Context &c) { c.view.OnUndo(); }, Nothing},
    {CanvasCommandId::Redo, "redo", Canvas, onSession<&CSVGUndoCommands::redo>, IfChanged | Refresh},
    {CanvasCommandId::Copy, "copy", Canvas, [](Context &c) { c.view.OnCopy(); }, Nothing},
    {CanvasCommandId::Paste, "paste", Canvas, [](Context &c) { c.view.OnPaste(); }, Nothing},
    {CanvasCommandId::Delete, "Delete", Selection, [](Context &c) { c.view.OnDel(); }, Nothing},
    {CanvasCommandId::Clear, "Clear", Canvas, [](Context &c) { c.view.OnClear(); }, Nothing},
    {CanvasCommandId::Group, "OnGroup", Selection, [](Context &c) { c.document.groupSelection(); },
     IfChanged | Refresh},
    {CanvasCommandId::Ungroup, "OnUnGroup", Selection, [](Context &c) { c.document.ungroupSelection(); },
     IfChanged | Refresh},
    {CanvasCommandId::AutoGroup, "OnAutoGroup", Canvas, onDocument<&CSVGDataRepair::autoGroup>, IfChanged | Refresh},
    {CanvasCommandId::MergeShapes, "OnMergeShapes", Selection, onDocument<&CSVGShapeBoolean::mergeSelection>,
     IfChanged | Refresh},
    {CanvasCommandId::RepairData, "OnRepairData", Canvas, [](Context &c) { c.view.OnRepairData(); }, Nothing},
    {CanvasCommandId::Lock, "OnLock", Canvas, onDocument<&CSVGSelectionCommands::lockSelection>,
     Repaint | AlwaysRefresh},
    {CanvasCommandId::Unlock, "OnUnlock", Canvas, onDocument<&CSVGSelectionCommands::unlockAll>, AlwaysRefresh},
    {CanvasCommandId::BringToFront, "layertop", Canvas, onDocument<&CSVGSelectionCommands::bringToFront>, IfChanged},
    {CanvasCommandId::AlignLeft, "alignleft", Canvas, onDocument<&CSVGAlignment::alignLeft>, IfChanged},
    {CanvasCommandId::AlignTop, "aligntop", Canvas, onDocument<&CSVGAlignment::alignTop>, IfChanged},
    {CanvasCommandId::AlignRight, "alignright", Canvas, onDocument<&CSVGAlignment::alignRight>, IfChanged},
    {CanvasCommandId::AlignBottom, "alignbottom", Canvas, onDocument<&CSVGAlignment::alignBottom>, IfChanged},
    {CanvasCommandId::AlignVerticalCenter, "alignverline", Canvas, onDocument<&CSVGAlignment::alignVerticalCenter>,
     IfChanged},
    {CanvasCommandId::AlignHorizontalCenter, "alignhorline", Canvas,
     onDocument<&CSVGAlignment::alignHorizontalCenter>, IfChanged},
    {CanvasCommandId::DistributeHorizontally, "alignhorspace", Canvas,
     onDocument<&CSVGAlignment::distributeHorizontally>, IfChanged},
    {CanvasCommandId::DistributeVertically, "alignverspace", Canvas,
     onDocument<&CSVGAlignment::distributeVertically>, IfChanged},
    {CanvasCommandId::SameWidth, "alignsamewidth", Canvas, onDocument<&CSVGAlignment::sameWidth>, IfChanged},
    {CanvasCommandId::SameHeight, "alignsameheight", Canvas, onDocument<&CSVGAlignment::sameHeight>, IfChanged},
    {CanvasCommandId::SameSize, "alignsamesize", Canvas, onDocument<&CSVGAlignment::sameSize>, IfChanged},
    {CanvasCommandId::MirrorBottom, "mirrorbottom", Canvas, onDocument<&CSVGAlignment::mirrorBottom>, IfChanged},
    {CanvasCommandId::MoveToLeftTop, "OnAlignLeftTop", Canvas,
     [](Context &c) { CSVGAlignment::movePiecesTopLeftTo(&c.document, c.canvas); }, IfChanged | Refresh},
    {CanvasCommandId::MoveToLeftBottom, "OnAlignLeftBottom", Canvas,
     [](Context &c) { CSVGAlignment::moveSelectionBottomLeftTo(&c.document, c.canvas); }, IfChanged | Refresh},
    {CanvasCommandId::ResizeSelection, "expand", Selection,
     [](Context &c) {
         // The argument has to hold a QSize: 200 by 100 is passed on as width 200 and height 100.
         // A variant that can't be converted gives an invalid QSize, whose width and height are
         // both -1.
         const QSize size = c.argument.toSize();
         CSVGAlignment::resizeSelection(&c.document, size.width(), size.height(), true);
     },
     IfChanged},
    {CanvasCommandId::OffsetSelection, "offset", Selection,
     [](Context &c) { CSVGOffsetting::offsetSelection(&c.document, c.argument.toDouble(), 0.01, 1, 0); }, IfChanged},
    {CanvasCommandId::PartialExpand, "PartialExpand", Selection,
     [](Context &c) { c.view.PartialExpand(c.argument.toDouble()); }, Nothing},
    {CanvasCommandId::Orientation, "Orientation", Canvas,
     [](Context &c) { c.session.setOrientation(c.argument.toBool()); }, Repaint},
    {CanvasCommandId::ShowPositionColor, "OnPositionColor", Canvas,
     [](Context &c) { c.session.setShowPositionColor(c.argument.toBool()); }, Nothing},
    {CanvasCommandId::ShowComment, "OnComment", Canvas,
     [](Context &c) { c.session.setShowComment(c.argument.toBool()); }, Nothing},
    {CanvasCommandId::ShowGrid, "OnShowGrid", Canvas,
     [](Context &c) { c.session.setShowGrid(!c.session.isGridShown()); }, Repaint},
    {CanvasCommandId::ShowRule, "OnShowRule", Canvas,
     [](Context &c) { c.session.setShowRule(!c.session.isRulerShown()); }, Repaint},
    {CanvasCommandId::FillUrl, "OnFillUrl", Canvas,
     [](Context &c) { CSVGContentInsertion::setFillUrl(&c.document, c.argument.toString()); }, Repaint | Refresh},
    // Taking the tear line away needs no selection; making one checks for it itself.
    {CanvasCommandId::TearLine, "createTearLine", Canvas,
     [](Context &c) { c.view.createTearLine(c.argument.toBool()); }, AlwaysRefresh},
    {CanvasCommandId::Template, "createTemplate", Canvas, [](Context &c) { c.view.createTemplate(); }, Nothing},
    {CanvasCommandId::CancelRulers, "OnCancelRuler", Canvas, [](Context &c) { c.view.removeRulers(); }, Nothing},
    {CanvasCommandId::PrintImages, "printimage", Canvas, [](Context &c) { c.view.OnPrintImage(); }, Nothing},
    {CanvasCommandId::InsertImage, "drawimage", Canvas, [](Context &c) { c.view.OnDrawImage(); }, Nothing},
    {CanvasCommandId::ContinuePath, "drawcontinue", Canvas, [](Context &c) { c.view.OnDrawContinue(); }, Nothing},
    {CanvasCommandId::Nest, "NestKit", Canvas, [](Context &c) { c.view.optimizePieces(); }, AlwaysRefresh},
    {CanvasCommandId::LineTool, "drawline", Canvas, chooseTool<CSVGTools::Line>, Nothing},
    {CanvasCommandId::RectTool, "drawrect", Canvas, chooseTool<CSVGTools::Rect>, Nothing},
    {CanvasCommandId::CircleTool, "drawcircle", Canvas, chooseTool<CSVGTools::Circle>, Nothing},
    {CanvasCommandId::EllipseTool, "drawellipse", Canvas, chooseTool<CSVGTools::Ellipse>, Nothing},
    {CanvasCommandId::PolylineTool, "drawpolyline", Canvas, chooseTool<CSVGTools::PolylineFirst>, Nothing},
    {CanvasCommandId::PolygonTool, "drawpolygon", Canvas, chooseTool<CSVGTools::PolygonFirst>, Nothing},
    {CanvasCommandId::PathTool, "drawpath", Canvas,
     [](Context &c) {
         // The selection is dropped before the tool changes, so that setTool already meets the
         // drawing without it.
         c.document.clearSelection();
         c.view.setTool(CSVGTools::Path);
     },
     Nothing},
    {CanvasCommandId::TextTool, "drawtext", Canvas, chooseTool<CSVGTools::Text>, Nothing},
    {CanvasCommandId::ZoomInTool, "zoomin", Canvas, chooseTool<CSVGTools::ZoomIn>, Nothing},
    {CanvasCommandId::ZoomOutTool, "zoomout", Canvas, chooseTool<CSVGTools::ZoomOut>, Nothing},
    {CanvasCommandId::RulerTool, "ruler", Canvas, chooseTool<CSVGTools::Ruler>, Nothing},
    // The shape to place comes by the clipboard, where the tool reads it.
    {CanvasCommandId::CustomShapeTool, "drawcustom", Canvas,
     [](Context &c) {
         const QString shape = c.argument.toString();
         // An empty or missing argument leaves the clipboard as it is, so the tool is still chosen
         // and works with the text that is already there.
         if (!shape.isEmpty())
             QGuiApplication::clipboard()->setText(shape, QClipboard::Clipboard);
         // Comes after the clipboard is filled, so the new shape is in place however early the
         // tool reads it.
         c.view.setTool(CSVGTools::CustomShape);
     },
     Nothing},
    {CanvasCommandId::MovePointTool, "MovePoint", Canvas, chooseTool<CSVGTools::MovePoint>, Repaint},
    {CanvasCommandId::AddNodeTool, "arrow", Selection, chooseTool<CSVGTools::Arrow>, Nothing},
    {CanvasCommandId::MirrorRightTool, "mirrorright", Selection, chooseTool<CSVGTools::MirrorRight>, Nothing},
    {CanvasCommandId::SplitTool, "SplitShape", Selection, chooseTool<CSVGTools::Split>, Nothing},
    {CanvasCommandId::CutCurveTool, "CutCurve", Selection, chooseTool<CSVGTools::CutCurve>, Nothing},
    {CanvasCommandId::DeletePointTool, "DeletePoint", Selection, chooseTool<CSVGTools::DeletePoint>, Nothing},
    {CanvasCommandId::DeleteFeatureTool, "DeleteFeature", Canvas,
     [](Context &c) {
         // As with the path tool, the selection goes first and the tool is set afterwards. The row
         // asks only for a canvas, so the command also runs with nothing selected.
         c.document.clearSelection();
         c.view.setTool(CSVGTools::DeleteFeature);
     },
     Nothing},
    {CanvasCommandId::CheckOpenTool, "CheckOpen", Canvas,
     [](Context &c) { c.view.setTool(c.argument.toBool() ? CSVGTools::CheckOpen : CSVGTools::Select); }, Nothing},
};

} // namespace

// Searches the table from the top and returns the first row with the id, so the order of the rows
// need not follow the enum, and a second row for the same id would never be found. The reference
// points into a constant table that lives as long as the program, so callers may keep it.
const CanvasCommand &CanvasCommand::of(CanvasCommandId id)
{
    for (const CanvasCommand &command : commands) {
        if (command.id == id)
            return command;
    }
    // Every id of the enum has a row, so the loop returns before this point. A new id needs its
    // row in the same change: reaching this line is undefined behaviour, not an error the caller
    // could handle.
    Q_UNREACHABLE();
}
