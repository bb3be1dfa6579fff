#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "edit/CSVGTools.h"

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
