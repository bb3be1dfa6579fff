#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/MainFrameHost.h"

#include <QCloseEvent>

CMainFrame::CMainFrame(MainFrameHost &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("BRIVANTO"));
    m_host.setMainWindow(this);
    m_tabs = new CTabWidgetEx(this);
    setCentralWidget(m_tabs);
}

CMainFrame::~CMainFrame() = default;

CSVGRect CMainFrame::canvasRect() const
{
    return CSVGRect(canvasRectangle.x(), canvasRectangle.y(), canvasRectangle.width(), canvasRectangle.height());
}

void CMainFrame::updateSizeFields(double, double) {}
void CMainFrame::showCoordinates(const QPointF &) {}
void CMainFrame::updateActions() {}
void CMainFrame::retranslateUi() {}
void CMainFrame::adjustToolbarWidths() {}
void CMainFrame::openDocument(const QString &) {}
void CMainFrame::openDocumentData(const QString &, const QString &) {}
void CMainFrame::updateTabTitle(CSVGView *) {}
bool CMainFrame::confirmCloseTab(QWidget *) { return true; }
bool CMainFrame::confirmCloseAll() { return true; }
bool CMainFrame::event(QEvent *e) { return QMainWindow::event(e); }
void CMainFrame::closeEvent(QCloseEvent *e) { e->accept(); }

void CMainFrame::sendata(QString, QString) {}
void CMainFrame::sendfiledata(QString, QString) {}
void CMainFrame::sendnewfiledata(QString, QString) {}
void CMainFrame::fileSaveQita(QString) {}
void CMainFrame::changeLanguage(QString) {}
void CMainFrame::sendfiledataImage(QString, QString, QString) {}
void CMainFrame::getShareData(int, QString, QString) { }
void CMainFrame::afterLogin() { }
bool CMainFrame::isInternetConnected() { return true; }
void CMainFrame::fileNew() { }
void CMainFrame::fileOpen() { }
void CMainFrame::fileUploadOpen() { }
void CMainFrame::fileSave() { }
void CMainFrame::fileShare() { }
void CMainFrame::fileSaveAs() { }
void CMainFrame::fileSaveASPng() { }
void CMainFrame::fileSaveASJpg() { }
void CMainFrame::fileSaveASDxf() { }
void CMainFrame::filePlot() { }
void CMainFrame::filePrint() { }
void CMainFrame::canvasSettings() { }
void CMainFrame::preferences() { }
void CMainFrame::copy() { }
void CMainFrame::paste() { }
void CMainFrame::undo() { }
void CMainFrame::redo() { }
void CMainFrame::Delete() { }
void CMainFrame::Clear() { }
void CMainFrame::drawline() { }
void CMainFrame::drawrect() { }
void CMainFrame::drawcircle() { }
void CMainFrame::drawellipse() { }
void CMainFrame::drawpolyline() { }
void CMainFrame::drawpolygon() { }
void CMainFrame::drawpath() { }
void CMainFrame::drawtext() { }
void CMainFrame::drawtextfinished() { }
void CMainFrame::drawimage() { }
void CMainFrame::printimage() { }
void CMainFrame::drawcontinue() { }
void CMainFrame::showModelAlbum(bool) { }
void CMainFrame::createTemplate() { }
void CMainFrame::drawcustom(QString) { }
void CMainFrame::arrow() { }
void CMainFrame::arrowmatrix() { }
void CMainFrame::DeleteFeature() { }
void CMainFrame::zoomout() { }
void CMainFrame::zoomin() { }
void CMainFrame::Orientation(bool) { }
void CMainFrame::MovePoint() { }
void CMainFrame::expand() { }
void CMainFrame::offset() { }
void CMainFrame::layertop() { }
void CMainFrame::DeletePoint() { }
void CMainFrame::CheckOpen(bool) { }
void CMainFrame::CutCurve() { }
void CMainFrame::mirrorright() { }
void CMainFrame::mirrorbottom() { }
void CMainFrame::SplitShape() { }
void CMainFrame::PartialExpand() { }
void CMainFrame::alignleft() { }
void CMainFrame::aligntop() { }
void CMainFrame::alignright() { }
void CMainFrame::alignverline() { }
void CMainFrame::alignhorline() { }
void CMainFrame::alignbottom() { }
void CMainFrame::alignhorspace() { }
void CMainFrame::alignverspace() { }
void CMainFrame::alignsamewidth() { }
void CMainFrame::alignsameheight() { }
void CMainFrame::alignsamesize() { }
void CMainFrame::OntextBold() { }
void CMainFrame::OntextItalic() { }
void CMainFrame::OntextUnderLine() { }
void CMainFrame::OntextColor(QColor) { }
void CMainFrame::OntextFamily(const QString &) { }
void CMainFrame::OntextSize(const QString &) { }
void CMainFrame::OnShowRule() { }
void CMainFrame::OnShowGrid() { }
void CMainFrame::OnLock() { }
void CMainFrame::OnUnlock() { }
void CMainFrame::ruler() { }
void CMainFrame::OnCancelRuler() { }
void CMainFrame::tabClose(int) { }
void CMainFrame::tabcurrentChanged(int) { }
void CMainFrame::OnAlignLeftTop() { }
void CMainFrame::OnAlignLeftBottom() { }
void CMainFrame::OnGroup() { }
void CMainFrame::OnAutoGroup() { }
void CMainFrame::OnUnGroup() { }
void CMainFrame::OnRepairData() { }
void CMainFrame::OnMergeShapes() { }
void CMainFrame::OnStrokeWidth(int) { }
void CMainFrame::OnStrokeDashType(int) { }
void CMainFrame::OnStrokeColor(QColor) { }
void CMainFrame::OnFillColor(QColor) { }
void CMainFrame::OnFillUrl(const std::wstring &) { }
void CMainFrame::OncustomContextMenuRequested(QPoint) { }
void CMainFrame::OpenFolder(QAction *) { }
void CMainFrame::OpenByDefault(QAction *) { }
void CMainFrame::ReLoadFile(QAction *) { }
void CMainFrame::OnCloseTab(QAction *) { }
void CMainFrame::OnCloseAllTab(QAction *) { }
void CMainFrame::OnCloseRightTab(QAction *) { }
void CMainFrame::OnPositionColor(bool) { }
void CMainFrame::OnComment(bool) { }
void CMainFrame::OnImageContour() { }
void CMainFrame::OnVectorEngine() { }
void CMainFrame::OnAbout() { }
void CMainFrame::NestKit() { }
void CMainFrame::createTearLine(bool) { }
void CMainFrame::showPreview() { }
void CMainFrame::newuploadFiles() { }
void CMainFrame::uploadFiles() { }
void CMainFrame::genetePdbPng(QString, QString) { }
void CMainFrame::uploadFilesQiniu() { }
void CMainFrame::openVideo() { }
