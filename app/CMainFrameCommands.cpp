#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolBar>

// Tool and edit commands reach the canvas that is current; without one they do nothing.

void CMainFrame::selectTool(int tool)
{
    if (currentView)
        currentView->setTool(tool);
}

void CMainFrame::selectToolWithSelection(int tool)
{
    if (currentView && currentView->hasSelection(true))
        currentView->setTool(tool);
}

void CMainFrame::drawline() { selectTool(CSVGTools::Line); }
void CMainFrame::drawrect() { selectTool(CSVGTools::Rect); }
void CMainFrame::drawcircle() { selectTool(CSVGTools::Circle); }
void CMainFrame::drawellipse() { selectTool(CSVGTools::Ellipse); }
void CMainFrame::drawpolyline() { selectTool(CSVGTools::PolylineFirst); }
void CMainFrame::drawpolygon() { selectTool(CSVGTools::PolygonFirst); }
void CMainFrame::drawtext() { selectTool(CSVGTools::Text); }
void CMainFrame::zoomin() { selectTool(CSVGTools::ZoomIn); }
void CMainFrame::zoomout() { selectTool(CSVGTools::ZoomOut); }
void CMainFrame::ruler() { selectTool(CSVGTools::Ruler); }
void CMainFrame::arrow() { selectToolWithSelection(CSVGTools::Arrow); }
void CMainFrame::mirrorright() { selectToolWithSelection(CSVGTools::MirrorRight); }
void CMainFrame::SplitShape() { selectToolWithSelection(CSVGTools::Split); }
void CMainFrame::CutCurve() { selectToolWithSelection(CSVGTools::CutCurve); }
void CMainFrame::DeletePoint() { selectToolWithSelection(CSVGTools::DeletePoint); }
void CMainFrame::arrowmatrix() {}

void CMainFrame::drawpath()
{
    if (!currentView)
        return;
    currentView->document().clearSelection();
    currentView->setTool(CSVGTools::Path);
}

void CMainFrame::drawcustom(QString strText)
{
    if (!currentView)
        return;
    if (!strText.isEmpty())
        QGuiApplication::clipboard()->setText(strText, QClipboard::Clipboard);
    currentView->setTool(CSVGTools::CustomShape);
}

void CMainFrame::MovePoint()
{
    if (!currentView)
        return;
    currentView->setTool(CSVGTools::MovePoint);
    currentView->repaint();
}

void CMainFrame::DeleteFeature()
{
    if (!currentView)
        return;
    currentView->document().clearSelection();
    currentView->setTool(CSVGTools::DeleteFeature);
}

void CMainFrame::CheckOpen(bool b)
{
    selectTool(b ? CSVGTools::CheckOpen : CSVGTools::Select);
}

void CMainFrame::drawtextfinished()
{
    if (fontToolBar)
        fontToolBar->hide();
}

void CMainFrame::copy()
{
    if (currentView)
        currentView->OnCopy();
}

void CMainFrame::paste()
{
    if (currentView)
        currentView->OnPaste();
}

void CMainFrame::undo()
{
    if (!currentView)
        return;
    CSVGUndoCommands::undo(&currentView->document());
    currentView->repaint();
    updateActions();
}

void CMainFrame::redo()
{
    if (!currentView)
        return;
    CSVGUndoCommands::redo(&currentView->document());
    currentView->repaint();
    updateActions();
}

void CMainFrame::Delete()
{
    if (!currentView || !currentView->hasSelection(true))
        return;
    CSVGSelectionCommands::deleteSelection(&currentView->document());
    currentView->repaint();
    updateActions();
}

void CMainFrame::OnLock()
{
    if (currentView)
        CSVGSelectionCommands::lockSelection(&currentView->document());
    updateActions();
}

void CMainFrame::OnUnlock()
{
    if (currentView)
        CSVGSelectionCommands::unlockAll(&currentView->document());
    updateActions();
}

void CMainFrame::layertop()
{
    if (currentView)
        CSVGSelectionCommands::bringToFront(&currentView->document());
}

void CMainFrame::Orientation(bool checked)
{
    if (currentView)
        currentView->document().setOrientation(checked);
}

void CMainFrame::OnPositionColor(bool checked)
{
    if (currentView)
        currentView->document().setShowPositionColor(checked);
}

void CMainFrame::OnComment(bool checked)
{
    if (currentView)
        currentView->document().setShowComment(checked);
}

void CMainFrame::OnShowRule()
{
    if (currentView)
        currentView->document().setShowRule(!currentView->document().isRulerShown());
}

void CMainFrame::OnShowGrid()
{
    if (currentView)
        currentView->document().setShowGrid(!currentView->document().isGridShown());
}

void CMainFrame::filePlot()
{
    if (currentView)
        currentView->filePlot();
}

void CMainFrame::NestKit()
{
    if (currentView)
        currentView->optimizePieces();
    updateActions();
}

// Commands whose operations come with later work: they exist so that the
// toolbars and the QML pages can reach them by name.
void CMainFrame::printimage() {}
void CMainFrame::canvasSettings() {}
void CMainFrame::OnAbout() {}
void CMainFrame::Clear() {}
void CMainFrame::drawimage() {}
void CMainFrame::drawcontinue() {}
void CMainFrame::createTemplate() {}
void CMainFrame::offset() {}
void CMainFrame::PartialExpand() {}
void CMainFrame::alignleft() {}
void CMainFrame::aligntop() {}
void CMainFrame::alignright() {}
void CMainFrame::alignverline() {}
void CMainFrame::alignhorline() {}
void CMainFrame::alignbottom() {}
void CMainFrame::alignhorspace() {}
void CMainFrame::alignverspace() {}
void CMainFrame::alignsamewidth() {}
void CMainFrame::alignsameheight() {}
void CMainFrame::alignsamesize() {}
void CMainFrame::OnAlignLeftTop() {}
void CMainFrame::OnAlignLeftBottom() {}
void CMainFrame::OntextBold() {}
void CMainFrame::OntextItalic() {}
void CMainFrame::OntextUnderLine() {}
void CMainFrame::OntextColor(QColor) {}
void CMainFrame::OntextFamily(const QString &) {}
void CMainFrame::OntextSize(const QString &) {}
void CMainFrame::OnStrokeWidth(int) {}
void CMainFrame::OnStrokeDashType(int) {}
void CMainFrame::OnStrokeColor(QColor) {}
void CMainFrame::OnFillColor(QColor) {}
void CMainFrame::OnFillUrl(const std::wstring &) {}
void CMainFrame::OnGroup() {}
void CMainFrame::OnAutoGroup() {}
void CMainFrame::OnUnGroup() {}
void CMainFrame::OnRepairData() {}
void CMainFrame::OnMergeShapes() {}
void CMainFrame::mirrorbottom() {}
void CMainFrame::OnCancelRuler() {}
void CMainFrame::OnImageContour() {}
void CMainFrame::OnVectorEngine() {}
void CMainFrame::createTearLine(bool) { updateActions(); }
