#include "app/CMainFrameActionTable.h"

#include "app/CMainFrame.h"

#include <QtGlobal>

namespace {

const CMainFrameActionSpec actionSpecs[] = {
    {&CMainFrame::actionImport, QT_TRANSLATE_NOOP("CMainFrame", "Import"), QT_TRANSLATE_NOOP("CMainFrame", "Import"), "fileopen.png", &CMainFrame::fileOpen, nullptr},
    {&CMainFrame::actionShare, QT_TRANSLATE_NOOP("CMainFrame", "Share"), QT_TRANSLATE_NOOP("CMainFrame", "Share"), "share.png", &CMainFrame::fileShare, nullptr},
    {&CMainFrame::actionColor, QT_TRANSLATE_NOOP("CMainFrame", "Color"), QT_TRANSLATE_NOOP("CMainFrame", "Color"), "color.png", nullptr, &CMainFrame::OnPositionColor},
    {&CMainFrame::actionExport, QT_TRANSLATE_NOOP("CMainFrame", "Export"), QT_TRANSLATE_NOOP("CMainFrame", "Export"), "fileexp.png", &CMainFrame::fileSaveAs, nullptr},
    {&CMainFrame::actionSave, QT_TRANSLATE_NOOP("CMainFrame", "Save"), QT_TRANSLATE_NOOP("CMainFrame", "Save"), "filesave.png", &CMainFrame::fileSave, nullptr},
    {&CMainFrame::actionNote, QT_TRANSLATE_NOOP("CMainFrame", "Note"), QT_TRANSLATE_NOOP("CMainFrame", "Note"), "note.png", nullptr, &CMainFrame::OnComment},
    {&CMainFrame::actionCutting, QT_TRANSLATE_NOOP("CMainFrame", "Cutting"), QT_TRANSLATE_NOOP("CMainFrame", "Cutting"), "plotter.png", &CMainFrame::filePlot, nullptr},
    {&CMainFrame::actionPrinting, QT_TRANSLATE_NOOP("CMainFrame", "Printing"), QT_TRANSLATE_NOOP("CMainFrame", "Printing"), "print.png", &CMainFrame::filePrint, nullptr},
    {&CMainFrame::actionRefresh, QT_TRANSLATE_NOOP("CMainFrame", "Refresh"), QT_TRANSLATE_NOOP("CMainFrame", "Refresh"), "refresh.png", &CMainFrame::OnRepairData, nullptr},
    {&CMainFrame::actionFillComment, QT_TRANSLATE_NOOP("CMainFrame", "Fill Comment"), QT_TRANSLATE_NOOP("CMainFrame", "Fill Comment"), "fillcolor.png", nullptr, &CMainFrame::OnPositionColor},
    {&CMainFrame::actionCopy, QT_TRANSLATE_NOOP("CMainFrame", "Copy"), QT_TRANSLATE_NOOP("CMainFrame", "Copy"), "editcopy.png", &CMainFrame::copy, nullptr},
    {&CMainFrame::actionDelete, QT_TRANSLATE_NOOP("CMainFrame", "Delete"), QT_TRANSLATE_NOOP("CMainFrame", "Delete"), "delete.png", &CMainFrame::Delete, nullptr},
    {&CMainFrame::actionMirror, QT_TRANSLATE_NOOP("CMainFrame", "Mirror"), QT_TRANSLATE_NOOP("CMainFrame", "Mirror"), "mirror.png", &CMainFrame::mirrorright, nullptr},
    {&CMainFrame::actionUndo, QT_TRANSLATE_NOOP("CMainFrame", "Undo"), QT_TRANSLATE_NOOP("CMainFrame", "Undo"), "editundo.png", &CMainFrame::undo, nullptr},
    {&CMainFrame::actionRedo, QT_TRANSLATE_NOOP("CMainFrame", "Redo"), QT_TRANSLATE_NOOP("CMainFrame", "Redo"), "editredo.png", &CMainFrame::redo, nullptr},
    {&CMainFrame::actionMeasure, QT_TRANSLATE_NOOP("CMainFrame", "Measure"), QT_TRANSLATE_NOOP("CMainFrame", "Measure"), "ruler.png", &CMainFrame::ruler, nullptr},
    {&CMainFrame::actionCancelMeasure, QT_TRANSLATE_NOOP("CMainFrame", "Cancel Measure"), QT_TRANSLATE_NOOP("CMainFrame", "Cancel Measure"), "del_ruler.png", &CMainFrame::OnCancelRuler, nullptr},
    {&CMainFrame::actionScale, QT_TRANSLATE_NOOP("CMainFrame", "Scale"), QT_TRANSLATE_NOOP("CMainFrame", "Scale"), "scale.png", &CMainFrame::expand, nullptr},
    {&CMainFrame::actionText, QT_TRANSLATE_NOOP("CMainFrame", "Text"), QT_TRANSLATE_NOOP("CMainFrame", "Text"), "drawtext.png", &CMainFrame::drawtext, nullptr},
    {&CMainFrame::actionAlignLeftTop, QT_TRANSLATE_NOOP("CMainFrame", "Align Left Top"), QT_TRANSLATE_NOOP("CMainFrame", "Left Top"), "lefttop.png", &CMainFrame::OnAlignLeftTop, nullptr},
    {&CMainFrame::actionImageContour, QT_TRANSLATE_NOOP("CMainFrame", "3D Imaging System"), QT_TRANSLATE_NOOP("CMainFrame", "3D Imaging"), "ImageContour.png", &CMainFrame::OnImageContour, nullptr},
    {&CMainFrame::actionVectorEngine, QT_TRANSLATE_NOOP("CMainFrame", "Vector Engine"), QT_TRANSLATE_NOOP("CMainFrame", "Vector Engine"), "vectorengine.png", &CMainFrame::OnVectorEngine, nullptr},
    {&CMainFrame::actionSeparationLine, QT_TRANSLATE_NOOP("CMainFrame", "Separation Line"), QT_TRANSLATE_NOOP("CMainFrame", "Separation Line"), "tearline.png", nullptr, &CMainFrame::createTearLine},
    {&CMainFrame::actionPrintImage, QT_TRANSLATE_NOOP("CMainFrame", "Print Image"), QT_TRANSLATE_NOOP("CMainFrame", "Print Image"), "printimage.png", &CMainFrame::printimage, nullptr},
    {&CMainFrame::actionBottom, QT_TRANSLATE_NOOP("CMainFrame", "Bottom"), QT_TRANSLATE_NOOP("CMainFrame", "Bottom"), "leftbottom.png", &CMainFrame::OnAlignLeftBottom, nullptr},
    {&CMainFrame::actionNestKit, QT_TRANSLATE_NOOP("CMainFrame", "Supper Nesting"), QT_TRANSLATE_NOOP("CMainFrame", "Super Nesting"), "nestkit.png", &CMainFrame::NestKit, nullptr},
    {&CMainFrame::actionDelFeature, QT_TRANSLATE_NOOP("CMainFrame", "Del Feature"), QT_TRANSLATE_NOOP("CMainFrame", "Del Feature"), "del_feature.png", &CMainFrame::DeleteFeature, nullptr},
    {&CMainFrame::actionCombine, QT_TRANSLATE_NOOP("CMainFrame", "Combine"), QT_TRANSLATE_NOOP("CMainFrame", "Combine"), "group.png", &CMainFrame::OnGroup, nullptr},
    {&CMainFrame::actionUngroup, QT_TRANSLATE_NOOP("CMainFrame", "Ungroup"), QT_TRANSLATE_NOOP("CMainFrame", "Ungroup"), "ungroup.png", &CMainFrame::OnUnGroup, nullptr},
    {&CMainFrame::actionSplit, QT_TRANSLATE_NOOP("CMainFrame", "Split"), QT_TRANSLATE_NOOP("CMainFrame", "Split"), "split.png", &CMainFrame::SplitShape, nullptr},
    {&CMainFrame::actionUnion, QT_TRANSLATE_NOOP("CMainFrame", "Union"), QT_TRANSLATE_NOOP("CMainFrame", "Union"), "merge.png", &CMainFrame::OnMergeShapes, nullptr},
    {&CMainFrame::actionOrientation, QT_TRANSLATE_NOOP("CMainFrame", "Orientation"), QT_TRANSLATE_NOOP("CMainFrame", "Orientation"), "orientation.png", nullptr, &CMainFrame::Orientation},
    {&CMainFrame::actionRectangle, QT_TRANSLATE_NOOP("CMainFrame", "Rectangle"), QT_TRANSLATE_NOOP("CMainFrame", "Rectangle"), "drawrect.png", &CMainFrame::drawrect, nullptr},
    {&CMainFrame::actionCircle, QT_TRANSLATE_NOOP("CMainFrame", "Circle"), QT_TRANSLATE_NOOP("CMainFrame", "Circle"), "drawcircle.png", &CMainFrame::drawcircle, nullptr},
    {&CMainFrame::actionEllipse, QT_TRANSLATE_NOOP("CMainFrame", "Ellipse"), QT_TRANSLATE_NOOP("CMainFrame", "Ellipse"), "drawellipse.png", &CMainFrame::drawellipse, nullptr},
    {&CMainFrame::actionImage, QT_TRANSLATE_NOOP("CMainFrame", "Image"), QT_TRANSLATE_NOOP("CMainFrame", "Image"), "drawimage.png", &CMainFrame::drawimage, nullptr},
    {&CMainFrame::actionCanvas, QT_TRANSLATE_NOOP("CMainFrame", "Canvas"), QT_TRANSLATE_NOOP("CMainFrame", "Canvas"), "canvas.png", &CMainFrame::canvasSettings, nullptr},
    {&CMainFrame::actionImportFile, QT_TRANSLATE_NOOP("CMainFrame", "Import File"), QT_TRANSLATE_NOOP("CMainFrame", "Import File"), "fileopen.png", &CMainFrame::fileUploadOpen, nullptr},
    {&CMainFrame::actionAutoGroup, QT_TRANSLATE_NOOP("CMainFrame", "AutoGroup"), nullptr, "autogroup.png", &CMainFrame::OnAutoGroup, nullptr},
    {&CMainFrame::actionModelAlbum, QT_TRANSLATE_NOOP("CMainFrame", "Model Album"), QT_TRANSLATE_NOOP("CMainFrame", "Model Album"), "modelalbum.png", nullptr, &CMainFrame::showModelAlbum},
    {&CMainFrame::actionProjection, QT_TRANSLATE_NOOP("CMainFrame", "Projection"), QT_TRANSLATE_NOOP("CMainFrame", "Projection"), "template.png", &CMainFrame::createTemplate, nullptr},
    {&CMainFrame::actionExpand, QT_TRANSLATE_NOOP("CMainFrame", "Expand"), QT_TRANSLATE_NOOP("CMainFrame", "Expand"), "expandall.png", &CMainFrame::offset, nullptr},
    {&CMainFrame::actionInsetExpansion, QT_TRANSLATE_NOOP("CMainFrame", "Inset Expansion"), QT_TRANSLATE_NOOP("CMainFrame", "Inset Expansion"), "expandsome.png", &CMainFrame::PartialExpand, nullptr},
    {&CMainFrame::actionMovePoint, QT_TRANSLATE_NOOP("CMainFrame", "Move Point"), QT_TRANSLATE_NOOP("CMainFrame", "Move Point"), "movepoint.png", &CMainFrame::MovePoint, nullptr},
    {&CMainFrame::actionPen, QT_TRANSLATE_NOOP("CMainFrame", "Pen"), QT_TRANSLATE_NOOP("CMainFrame", "Pen"), "drawpath.png", &CMainFrame::drawpath, nullptr},
    {&CMainFrame::actionCropping, QT_TRANSLATE_NOOP("CMainFrame", "Cropping"), QT_TRANSLATE_NOOP("CMainFrame", "Cropping"), "cut_curve.png", &CMainFrame::CutCurve, nullptr},
    {&CMainFrame::actionDelNode, QT_TRANSLATE_NOOP("CMainFrame", "Del Node"), QT_TRANSLATE_NOOP("CMainFrame", "Del Node"), "delpoints.png", &CMainFrame::DeletePoint, nullptr},
    {&CMainFrame::actionAddNode, QT_TRANSLATE_NOOP("CMainFrame", "Add Node"), QT_TRANSLATE_NOOP("CMainFrame", "Add Node"), "addpoint.png", &CMainFrame::arrow, nullptr},
    {&CMainFrame::actionLine, QT_TRANSLATE_NOOP("CMainFrame", "Line"), QT_TRANSLATE_NOOP("CMainFrame", "Line"), "drawline.png", &CMainFrame::drawline, nullptr},
    {&CMainFrame::actionPolyline, QT_TRANSLATE_NOOP("CMainFrame", "Polyline"), QT_TRANSLATE_NOOP("CMainFrame", "Polyline"), "drawpolyline.png", &CMainFrame::drawpolyline, nullptr},
    {&CMainFrame::actionPolygon, QT_TRANSLATE_NOOP("CMainFrame", "Polygon"), QT_TRANSLATE_NOOP("CMainFrame", "Polygon"), "drawpolygon.png", &CMainFrame::drawpolygon, nullptr},
    {&CMainFrame::actionAlignTop, QT_TRANSLATE_NOOP("CMainFrame", "Align Top"), nullptr, "aligntop.png", &CMainFrame::aligntop, nullptr},
    {&CMainFrame::actionAlignBottom, QT_TRANSLATE_NOOP("CMainFrame", "Align Bottom"), nullptr, "alignbottom.png", &CMainFrame::alignbottom, nullptr},
    {&CMainFrame::actionAlignLeft, QT_TRANSLATE_NOOP("CMainFrame", "Align Left"), nullptr, "alignleft.png", &CMainFrame::alignleft, nullptr},
    {&CMainFrame::actionAlignRight, QT_TRANSLATE_NOOP("CMainFrame", "Align Right"), nullptr, "alignright.png", &CMainFrame::alignright, nullptr},
    {&CMainFrame::actionAlignVertically, QT_TRANSLATE_NOOP("CMainFrame", "Align Vertically"), nullptr, "alignmidver.png", &CMainFrame::alignverline, nullptr},
    {&CMainFrame::actionAlignHorizontal, QT_TRANSLATE_NOOP("CMainFrame", "Align Horizontal"), nullptr, "alignmidhor.png", &CMainFrame::alignhorline, nullptr},
    {&CMainFrame::actionSameHorizontalSpacing, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Horizontal Spacing"), nullptr, "alignsamespacehor.png", &CMainFrame::alignhorspace, nullptr},
    {&CMainFrame::actionSameVerticalSpacing, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Vertical Spacing"), nullptr, "alignsamespacever.png", &CMainFrame::alignverspace, nullptr},
    {&CMainFrame::actionSameWidth, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Width"), nullptr, "alignsamewidth.png", &CMainFrame::alignsamewidth, nullptr},
    {&CMainFrame::actionSameHeight, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Height"), nullptr, "alignsameheight.png", &CMainFrame::alignsameheight, nullptr},
    {&CMainFrame::actionSameSize, QT_TRANSLATE_NOOP("CMainFrame", "Consistent Size"), nullptr, "alignsamesize.png", &CMainFrame::alignsamesize, nullptr},
    {&CMainFrame::actionShowRule, QT_TRANSLATE_NOOP("CMainFrame", "Show Rule"), nullptr, "showrule.png", &CMainFrame::OnShowRule, nullptr},
    {&CMainFrame::actionShowGrid, QT_TRANSLATE_NOOP("CMainFrame", "Show Grid"), nullptr, "showgrid.png", &CMainFrame::OnShowGrid, nullptr},
    {&CMainFrame::actionLock, QT_TRANSLATE_NOOP("CMainFrame", "Lock"), nullptr, "lock.png", &CMainFrame::OnLock, nullptr},
    {&CMainFrame::actionUnlock, QT_TRANSLATE_NOOP("CMainFrame", "Unlock"), nullptr, "unlock.png", &CMainFrame::OnUnlock, nullptr},
    {&CMainFrame::actionBold, QT_TRANSLATE_NOOP("CMainFrame", "Bold"), QT_TRANSLATE_NOOP("CMainFrame", "Bold"), "textbold.png", &CMainFrame::OntextBold, nullptr},
    {&CMainFrame::actionItalics, QT_TRANSLATE_NOOP("CMainFrame", "Italics"), QT_TRANSLATE_NOOP("CMainFrame", "Italics"), "textitalic.png", &CMainFrame::OntextItalic, nullptr},
    {&CMainFrame::actionUnderline, QT_TRANSLATE_NOOP("CMainFrame", "Underline"), QT_TRANSLATE_NOOP("CMainFrame", "Underline"), "textunder.png", &CMainFrame::OntextUnderLine, nullptr},
    {&CMainFrame::actionQuit, QT_TRANSLATE_NOOP("CMainFrame", "Quit"), nullptr, nullptr, nullptr, nullptr},
    {&CMainFrame::actionClear, QT_TRANSLATE_NOOP("CMainFrame", "Clear"), QT_TRANSLATE_NOOP("CMainFrame", "Clear"), "editclear.png", &CMainFrame::Clear, nullptr},
    {&CMainFrame::actionPaste, QT_TRANSLATE_NOOP("CMainFrame", "Paste"), QT_TRANSLATE_NOOP("CMainFrame", "Paste"), "editpaste.png", &CMainFrame::paste, nullptr},
};

} // namespace

const CMainFrameActionSpec *mainFrameActionSpecs(int &count)
{
    count = int(sizeof(actionSpecs) / sizeof(actionSpecs[0]));
    return actionSpecs;
}
