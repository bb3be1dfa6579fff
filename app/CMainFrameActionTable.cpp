/*
 * Describes the window's actions as constant data, so that code setting them up can loop over rows
 * instead of repeating itself for each action. A row ties a QAction member of the window to its
 * texts, its picture and what it sets off: a canvas command or a slot of CMainFrame. Members and
 * slots are given as pointers to members, so the table belongs to no particular window and has to
 * be applied to one. mainFrameActionRows is the way in from outside, as the array itself is
 * private to this code.
 */
#include "app/CMainFrameActionTable.h"

#include "app/CMainFrame.h"

#include <QtGlobal>

namespace {

// A row names either a canvas command or, with NoCanvasCommand, one slot: the next to last column
// holds slots without argument, the last one slots taking a bool, which Model Album alone uses.
// Quit has neither, nor a picture. QT_TRANSLATE_NOOP only marks a text for the translation files
// and leaves the plain English, so it must be translated when used, with the context "CMainFrame";
// changing a text here loses its translation until the files follow. The second text may be null,
// as for the align rows. Beware of names: actionScale runs expand, while actionExpand runs offset.
const CMainFrameActionRow actionRows[] = {
    {&CMainFrame::actionImport, QT_TRANSLATE_NOOP("CMainFrame", "Import"), QT_TRANSLATE_NOOP("CMainFrame", "Import"), "fileopen.png", NoCanvasCommand, false, &CMainFrame::fileOpen, nullptr},
    {&CMainFrame::actionShare, QT_TRANSLATE_NOOP("CMainFrame", "Share"), QT_TRANSLATE_NOOP("CMainFrame", "Share"), "share.png", NoCanvasCommand, false, &CMainFrame::fileShare, nullptr},
    {&CMainFrame::actionColor, QT_TRANSLATE_NOOP("CMainFrame", "Color"), QT_TRANSLATE_NOOP("CMainFrame", "Color"), "color.png", CanvasCommandId::ShowPositionColor, true, nullptr, nullptr},
    {&CMainFrame::actionExport, QT_TRANSLATE_NOOP("CMainFrame", "Export"), QT_TRANSLATE_NOOP("CMainFrame", "Export"), "fileexp.png", NoCanvasCommand, false, &CMainFrame::fileSaveAs, nullptr},
    {&CMainFrame::actionSave, QT_TRANSLATE_NOOP("CMainFrame", "Save"), QT_TRANSLATE_NOOP("CMainFrame", "Save"), "filesave.png", NoCanvasCommand, false, &CMainFrame::fileSave, nullptr},
    {&CMainFrame::actionNote, QT_TRANSLATE_NOOP("CMainFrame", "Note"), QT_TRANSLATE_NOOP("CMainFrame", "Note"), "note.png", CanvasCommandId::ShowComment, true, nullptr, nullptr},
    {&CMainFrame::actionCutting, QT_TRANSLATE_NOOP("CMainFrame", "Cutting"), QT_TRANSLATE_NOOP("CMainFrame", "Cutting"), "plotter.png", NoCanvasCommand, false, &CMainFrame::filePlot, nullptr},
    {&CMainFrame::actionPrinting, QT_TRANSLATE_NOOP("CMainFrame", "Printing"), QT_TRANSLATE_NOOP("CMainFrame", "Printing"), "print.png", NoCanvasCommand, false, &CMainFrame::filePrint, nullptr},
    {&CMainFrame::actionRefresh, QT_TRANSLATE_NOOP("CMainFrame", "Refresh"), QT_TRANSLATE_NOOP("CMainFrame", "Refresh"), "refresh.png", CanvasCommandId::RepairData, false, nullptr, nullptr},
    {&CMainFrame::actionFillComment, QT_TRANSLATE_NOOP("CMainFrame", "Fill Comment"), QT_TRANSLATE_NOOP("CMainFrame", "Fill Comment"), "fillcolor.png", CanvasCommandId::ShowPositionColor, true, nullptr, nullptr},
    {&CMainFrame::actionCopy, QT_TRANSLATE_NOOP("CMainFrame", "Copy"), QT_TRANSLATE_NOOP("CMainFrame", "Copy"), "editcopy.png", CanvasCommandId::Copy, false, nullptr, nullptr},
    {&CMainFrame::actionDelete, QT_TRANSLATE_NOOP("CMainFrame", "Delete"), QT_TRANSLATE_NOOP("CMainFrame", "Delete"), "delete.png", CanvasCommandId::Delete, false, nullptr, nullptr},
    {&CMainFrame::actionMirror, QT_TRANSLATE_NOOP("CMainFrame", "Mirror"), QT_TRANSLATE_NOOP("CMainFrame", "Mirror"), "mirror.png", CanvasCommandId::MirrorRightTool, false, nullptr, nullptr},
    {&CMainFrame::actionUndo, QT_TRANSLATE_NOOP("CMainFrame", "Undo"), QT_TRANSLATE_NOOP("CMainFrame", "Undo"), "editundo.png", CanvasCommandId::Undo, false, nullptr, nullptr},
    {&CMainFrame::actionRedo, QT_TRANSLATE_NOOP("CMainFrame", "Redo"), QT_TRANSLATE_NOOP("CMainFrame", "Redo"), "editredo.png", CanvasCommandId::Redo, false, nullptr, nullptr},
    {&CMainFrame::actionMeasure, QT_TRANSLATE_NOOP("CMainFrame", "Measure"), QT_TRANSLATE_NOOP("CMainFrame", "Measure"), "ruler.png", CanvasCommandId::RulerTool, false, nullptr, nullptr},
    {&CMainFrame::actionCancelMeasure, QT_TRANSLATE_NOOP("CMainFrame", "Cancel Measure"), QT_TRANSLATE_NOOP("CMainFrame", "Cancel Measure"), "del_ruler.png", CanvasCommandId::CancelRulers, false, nullptr, nullptr},
    {&CMainFrame::actionScale, QT_TRANSLATE_NOOP("CMainFrame", "Scale"), QT_TRANSLATE_NOOP("CMainFrame", "Scale"), "scale.png", NoCanvasCommand, false, &CMainFrame::expand, nullptr},
    {&CMainFrame::actionText, QT_TRANSLATE_NOOP("CMainFrame", "Text"), QT_TRANSLATE_NOOP("CMainFrame", "Text"), "drawtext.png", CanvasCommandId::TextTool, false, nullptr, nullptr},
    {&CMainFrame::actionAlignLeftTop, QT_TRANSLATE_NOOP("CMainFrame", "Align Left Top"), QT_TRANSLATE_NOOP("CMainFrame", "Left Top"), "lefttop.png", CanvasCommandId::MoveToLeftTop, false, nullptr, nullptr},
    {&CMainFrame::actionImageContour, QT_TRANSLATE_NOOP("CMainFrame", "3D Imaging System"), QT_TRANSLATE_NOOP("CMainFrame", "3D Imaging"), "ImageContour.png", NoCanvasCommand, false, &CMainFrame::OnImageContour, nullptr},
    {&CMainFrame::actionVectorEngine, QT_TRANSLATE_NOOP("CMainFrame", "Vector Engine"), QT_TRANSLATE_NOOP("CMainFrame", "Vector Engine"), "vectorengine.png", NoCanvasCommand, false, &CMainFrame::OnVectorEngine, nullptr},
    {&CMainFrame::actionSeparationLine, QT_TRANSLATE_NOOP("CMainFrame", "Separation Line"), QT_TRANSLATE_NOOP("CMainFrame", "Separation Line"), "tearline.png", CanvasCommandId::TearLine, true, nullptr, nullptr},
    {&CMainFrame::actionPrintImage, QT_TRANSLATE_NOOP("CMainFrame", "Print Image"), QT_TRANSLATE_NOOP("CMainFrame", "Print Image"), "printimage.png", CanvasCommandId::PrintImages, false, nullptr, nullptr},
    {&CMainFrame::actionBottom, QT_TRANSLATE_NOOP("CMainFrame", "Bottom"), QT_TRANSLATE_NOOP("CMainFrame", "Bottom"), "leftbottom.png", CanvasCommandId::MoveToLeftBottom, false, nullptr, nullptr},
    {&CMainFrame::actionNestKit, QT_TRANSLATE_NOOP("CMainFrame", "Supper Nesting"), QT_TRANSLATE_NOOP("CMainFrame", "Super Nesting"), "nestkit.png", CanvasCommandId::Nest, false, nullptr, nullptr},
    {&CMainFrame::actionDelFeature, QT_TRANSLATE_NOOP("CMainFrame", "Del Feature"), QT_TRANSLATE_NOOP("CMainFrame", "Del Feature"), "del_feature.png", CanvasCommandId::DeleteFeatureTool, false, nullptr, nullptr},
    {&CMainFrame::actionCombine, QT_TRANSLATE_NOOP("CMainFrame", "Combine"), QT_TRANSLATE_NOOP("CMainFrame", "Combine"), "group.png", CanvasCommandId::Group, false, nullptr, nullptr},
    {&CMainFrame::actionUngroup, QT_TRANSLATE_NOOP("CMainFrame", "Ungroup"), QT_TRANSLATE_NOOP("CMainFrame", "Ungroup"), "ungroup.png", CanvasCommandId::Ungroup, false, nullptr, nullptr},
    {&CMainFrame::actionSplit, QT_TRANSLATE_NOOP("CMainFrame", "Split"), QT_TRANSLATE_NOOP("CMainFrame", "Split"), "split.png", CanvasCommandId::SplitTool, false, nullptr, nullptr},
    {&CMainFrame::actionUnion, QT_TRANSLATE_NOOP("CMainFrame", "Union"), QT_TRANSLATE_NOOP("CMainFrame", "Union"), "merge.png", CanvasCommandId::MergeShapes, false, nullptr, nullptr},
    {&CMainFrame::actionOrientation, QT_TRANSLATE_NOOP("CMainFrame", "Orientation"), QT_TRANSLATE_NOOP("CMainFrame", "Orientation"), "orientation.png", CanvasCommandId::Orientation, true, nullptr, nullptr},
    {&CMainFrame::actionRectangle, QT_TRANSLATE_NOOP("CMainFrame", "Rectangle"), QT_TRANSLATE_NOOP("CMainFrame", "Rectangle"), "drawrect.png", CanvasCommandId::RectTool, false, nullptr, nullptr},
    {&CMainFrame::actionCircle, QT_TRANSLATE_NOOP("CMainFrame", "Circle"), QT_TRANSLATE_NOOP("CMainFrame", "Circle"), "drawcircle.png", CanvasCommandId::CircleTool, false, nullptr, nullptr},
    {&CMainFrame::actionEllipse, QT_TRANSLATE_NOOP("CMainFrame", "Ellipse"), QT_TRANSLATE_NOOP("CMainFrame", "Ellipse"), "drawellipse.png", CanvasCommandId::EllipseTool, false, nullptr, nullptr},
    {&CMainFrame::actionImage, QT_TRANSLATE_NOOP("CMainFrame", "Image"), QT_TRANSLATE_NOOP("CMainFrame", "Image"), "drawimage.png", CanvasCommandId::InsertImage, false, nullptr, nullptr},
    {&CMainFrame::actionCanvas, QT_TRANSLATE_NOOP("CMainFrame", "Canvas"), QT_TRANSLATE_NOOP("CMainFrame", "Canvas"), "canvas.png", NoCanvasCommand, false, &CMainFrame::canvasSettings, nullptr},
    {&CMainFrame::actionImportFile, QT_TRANSLATE_NOOP("CMainFrame", "Import File"), QT_TRANSLATE_NOOP("CMainFrame", "Import File"), "fileopen.png", NoCanvasCommand, false, &CMainFrame::fileUploadOpen, nullptr},
    {&CMainFrame::actionAutoGroup, QT_TRANSLATE_NOOP("CMainFrame", "AutoGroup"), nullptr, "autogroup.png", CanvasCommandId::AutoGroup, false, nullptr, nullptr},
    {&CMainFrame::actionModelAlbum, QT_TRANSLATE_NOOP("CMainFrame", "Model Album"), QT_TRANSLATE_NOOP("CMainFrame", "Model Album"), "modelalbum.png", NoCanvasCommand, false, nullptr, &CMainFrame::showModelAlbum},
    {&CMainFrame::actionProjection, QT_TRANSLATE_NOOP("CMainFrame", "Projection"), QT_TRANSLATE_NOOP("CMainFrame", "Projection"), "template.png", CanvasCommandId::Template, false, nullptr, nullptr},
    {&CMainFrame::actionExpand, QT_TRANSLATE_NOOP("CMainFrame", "Expand"), QT_TRANSLATE_NOOP("CMainFrame", "Expand"), "expandall.png", NoCanvasCommand, false, &CMainFrame::offset, nullptr},
    {&CMainFrame::actionInsetExpansion, QT_TRANSLATE_NOOP("CMainFrame", "Inset Expansion"), QT_TRANSLATE_NOOP("CMainFrame", "Inset Expansion"), "expandsome.png", NoCanvasCommand, false, &CMainFrame::PartialExpand, nullptr},
    {&CMainFrame::actionMovePoint, QT_TRANSLATE_NOOP("CMainFrame", "Move Point"), QT_TRANSLATE_NOOP("CMainFrame", "Move Point"), "movepoint.png", CanvasCommandId::MovePointTool, false, nullptr, nullptr},
    {&CMainFrame::actionPen, QT_TRANSLATE_NOOP("CMainFrame", "Pen"), QT_TRANSLATE_NOOP("CMainFrame", "Pen"), "drawpath.png", CanvasCommandId::PathTool, false, nullptr, nullptr},
    {&CMainFrame::actionCropping, QT_TRANSLATE_NOOP("CMainFrame", "Cropping"), QT_TRANSLATE_NOOP("CMainFrame", "Cropping"), "cut_curve.png", CanvasCommandId::CutCurveTool, false, nullptr, nullptr},
    {&CMainFrame::actionDelNode, QT_TRANSLATE_NOOP("CMainFrame", "Del Node"), QT_TRANSLATE_NOOP("CMainFrame", "Del Node"), "delpoints.png", CanvasCommandId::DeletePointTool, false, nullptr, nullptr},
    {&CMainFrame::actionAddNode, QT_TRANSLATE_NOOP("CMainFrame", "Add Node"), QT_TRANSLATE_NOOP("CMainFrame", "Add Node"), "addpoint.png", CanvasCommandId::AddNodeTool, false, nullptr, nullptr},
    {&CMainFrame::actionLine, QT_TRANSLATE_NOOP("CMainFrame", "Line"), QT_TRANSLATE_NOOP("CMainFrame", "Line"), "drawline.png", CanvasCommandId::LineTool, false, nullptr, nullptr},
    {&CMainFrame::actionPolyline, QT_TRANSLATE_NOOP("CMainFrame", "Polyline"), QT_TRANSLATE_NOOP("CMainFrame", "Polyline"), "drawpolyline.png", CanvasCommandId::PolylineTool, false, nullptr, nullptr},
    {&CMainFrame::actionPolygon, QT_TRANSLATE_NOOP("CMainFrame", "Polygon"), QT_TRANSLATE_NOOP("CMainFrame", "Polygon"), "drawpolygon.png", CanvasCommandId::PolygonTool, false, nullptr, nullptr},
    {&CMainFrame::actionAlignTop, QT_TRANSLATE_NOOP("CMainFrame", "Align Top"), nullptr, "aligntop.png", CanvasCommandId::AlignTop, false, nullptr, nullptr},
    {&CMainFrame::actionAlignBottom, QT_TRANSLATE_NOOP("CMainFrame", "Align Bottom"), nullptr, "alignbottom.png", CanvasCommandId::AlignBottom, false, nullptr, nullptr},
    {&CMainFrame::actionAlignLeft, QT_TRANSLATE_NOOP("CMainFrame", "Align Left"), nullptr, "alignleft.png", CanvasCommandId::AlignLeft, false, nullptr, nullptr},
    {&CMainFrame::actionAlignRight, QT_TRANSLATE_NOOP("CMainFrame", "Align Right"), nullptr, "alignright.png", CanvasCommandId::AlignRight, false, nullptr, nullptr},
    {&CMainFrame::actionAlignVertically, QT_TRANSLATE_NOOP("CMainFrame", "Align Vertically"), nullptr, "alignmidver.png", CanvasCommandId::AlignVerticalCenter, false, nullptr, nullptr},
    {&CMainFrame::actionAlignHorizontal, QT_TRANSLATE_NOOP("CMainFrame", "Align Horizontal"), nullptr, "alignmidhor.png", CanvasCommandId::AlignHorizontalCenter, false, nullptr, nullptr},
    {&CMainFrame::actionSameHorizontalSpacing, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Horizontal Spacing"), nullptr, "alignsamespacehor.png", CanvasCommandId::DistributeHorizontally, false, nullptr, nullptr},
    {&CMainFrame::actionSameVerticalSpacing, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Vertical Spacing"), nullptr, "alignsamespacever.png", CanvasCommandId::DistributeVertically, false, nullptr, nullptr},
    {&CMainFrame::actionSameWidth, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Width"), nullptr, "alignsamewidth.png", CanvasCommandId::SameWidth, false, nullptr, nullptr},
    {&CMainFrame::actionSameHeight, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Height"), nullptr, "alignsameheight.png", CanvasCommandId::SameHeight, false, nullptr, nullptr},
    {&CMainFrame::actionSameSize, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Size"), nullptr, "alignsamesize.png", CanvasCommandId::SameSize, false, nullptr, nullptr},
    {&CMainFrame::actionShowRule, QT_TRANSLATE_NOOP("CMainFrame", "Show Rule"), nullptr, "showrule.png", CanvasCommandId::ShowRule, false, nullptr, nullptr},
    {&CMainFrame::actionShowGrid, QT_TRANSLATE_NOOP("CMainFrame", "Show Grid"), nullptr, "showgrid.png", CanvasCommandId::ShowGrid, false, nullptr, nullptr},
    {&CMainFrame::actionLock, QT_TRANSLATE_NOOP("CMainFrame", "Lock"), nullptr, "lock.png", CanvasCommandId::Lock, false, nullptr, nullptr},
    {&CMainFrame::actionUnlock, QT_TRANSLATE_NOOP("CMainFrame", "Unlock"), nullptr, "unlock.png", CanvasCommandId::Unlock, false, nullptr, nullptr},
    {&CMainFrame::actionBold, QT_TRANSLATE_NOOP("CMainFrame", "Bold"), QT_TRANSLATE_NOOP("CMainFrame", "Bold"), "textbold.png", NoCanvasCommand, false, &CMainFrame::OntextBold, nullptr},
    {&CMainFrame::actionItalics, QT_TRANSLATE_NOOP("CMainFrame", "Italics"), QT_TRANSLATE_NOOP("CMainFrame", "Italics"), "textitalic.png", NoCanvasCommand, false, &CMainFrame::OntextItalic, nullptr},
    {&CMainFrame::actionUnderline, QT_TRANSLATE_NOOP("CMainFrame", "Underline"), QT_TRANSLATE_NOOP("CMainFrame", "Underline"), "textunder.png", NoCanvasCommand, false, &CMainFrame::OntextUnderLine, nullptr},
    {&CMainFrame::actionQuit, QT_TRANSLATE_NOOP("CMainFrame", "Quit"), nullptr, nullptr, NoCanvasCommand, false, nullptr, nullptr},
    {&CMainFrame::actionClear, QT_TRANSLATE_NOOP("CMainFrame", "Clear"), QT_TRANSLATE_NOOP("CMainFrame", "Clear"), "editclear.png", CanvasCommandId::Clear, false, nullptr, nullptr},
    {&CMainFrame::actionPaste, QT_TRANSLATE_NOOP("CMainFrame", "Paste"), QT_TRANSLATE_NOOP("CMainFrame", "Paste"), "editpaste.png", CanvasCommandId::Paste, false, nullptr, nullptr},
};

} // namespace

// Hands out the table with its length. No row marks the end, so a caller must stop at count; the
// last valid index is count - 1. The rows are static and constant: the pointer stays valid for the
// whole run, needs no freeing and gives the same rows at each call. A reader has to allow for null
// in the second text, the picture and both slots before using them.
const CMainFrameActionRow *mainFrameActionRows(int &count)
{
    // Must be worked out here, where actionRows is still an array; through the returned pointer
    // sizeof would give the size of a pointer. Total bytes divided by the bytes of one row gives
    // the number of rows, 72 for the table above, and follows by itself when a row is added or
    // removed. The cast turns the unsigned size into the int the caller gets.
    count = int(sizeof(actionRows) / sizeof(actionRows[0]));
    // The array turns into a pointer to its first row, the one for actionImport; nothing is
    // copied.
    return actionRows;
}
