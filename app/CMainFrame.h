#pragma once

#include "app/CanvasCommand.h"
#include "app/CanvasHost.h"
#include "app/MainFrameWidgets.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QRectF>
#include <QString>


class CSVGView;
class CTabWidgetEx;
class MainFrameHost;
class PastePreview;
class QMenu;

// The editor's window: one tab per open drawing, the toolbars whose actions
// drive the editing commands, the size fields and the cursor coordinates.
// The QML pages reach it by name as "mw"; its slots of the same names enter
// the canvas commands. The parts live in MainFrameToolBars, ModelAlbumPanel,
// DesignDownload, UserRights, TutorialVideos and TabContextMenu.
class CMainFrame : public QMainWindow, public CanvasHost, public MainFrameWidgets
{
    Q_OBJECT
public:
    explicit CMainFrame(MainFrameHost &host, QWidget *parent = nullptr);
    ~CMainFrame() override;

    MainFrameHost &host() const { return m_host; }

    // CanvasHost
    CSVGRect canvasRect() const override;
    void updateSizeFields(double length, double height) override;
    void showCoordinates(const QPointF &point) override;
    void updateActions() override;
    PastePreview *pastePreview() override;

    // Runs the command on the current canvas (CMainFrameSlots.cpp).
    void runCanvasCommand(CanvasCommandId id, const QVariant &argument = QVariant());

    void retranslateUi();
    void adjustToolbarWidths();

    void openDocument(const QString &path);
    void openDocumentData(const QString &data, const QString &name);
    void updateTabTitle(CSVGView *view);
    bool confirmCloseTab(QWidget *page);
    bool confirmCloseAll();

    CTabWidgetEx *tabs() const { return m_tabs; }
    // The tab bar's menu for the tab at pt (null when there is no drawing
    // there); the caller runs and deletes it.
    QMenu *tabContextMenu(const QPoint &pt);
    // Offers the autosaved copies of an earlier run (CMainFrameRecovery.cpp); run after each log-in.
    void recoverAutosaved();

    // The "stroke-dasharray" value of a row of the dash picker; empty for a solid line.
    static QString dashPattern(int index);

    CSVGView *currentView = nullptr;
    bool removingTab = false;
    QRectF canvasRectangle;
    QJsonArray albumUrls;
    QMap<QString, QByteArray> albumImageCache;

    // The invokable methods of the QML pages.
    Q_INVOKABLE void sendata(QString str, QString name);
    Q_INVOKABLE void sendfiledata(QString str, QString name);
    Q_INVOKABLE void sendnewfiledata(QString str, QString name);
    Q_INVOKABLE void fileSaveQita(QString strPath);
    Q_INVOKABLE void changeLanguage(QString lang);
    Q_INVOKABLE void sendfiledataImage(QString str, QString name, QString image);

signals:
    void newsendtoupload(QString str);
    void sendtoupload(QString info, QString code);

public slots:
    void getShareData(int kind, QString str1, QString str2);
    void afterLogin();
    bool isInternetConnected();
    void fileNew();
    void fileOpen();
    void fileUploadOpen();
    void fileSave();
    void fileShare();
    void fileSaveAs();
    void fileSaveASPng();
    void fileSaveASJpg();
    void fileSaveASDxf();
    void filePlot();
    void filePrint();
    void canvasSettings();
    void preferences();
    void copy();
    void paste();
    void undo();
    void redo();
    void Delete();
    void Clear();
    void drawline();
    void drawrect();
    void drawcircle();
    void drawellipse();
    void drawpolyline();
    void drawpolygon();
    void drawpath();
    void drawtext();
    void drawtextfinished();
    void drawimage();
    void printimage();
    void drawcontinue();
    void showModelAlbum(bool b);
    void createTemplate();
    void drawcustom(QString strText);
    void arrow();
    void arrowmatrix();
    void DeleteFeature();
    void zoomout();
    void zoomin();
    void Orientation(bool checked);
    void MovePoint();
    void expand();
    void offset();
    void layertop();
    void DeletePoint();
    void CheckOpen(bool b);
    void CutCurve();
    void mirrorright();
    void mirrorbottom();
    void SplitShape();
    void PartialExpand();
    void alignleft();
    void aligntop();
    void alignright();
    void alignverline();
    void alignhorline();
    void alignbottom();
    void alignhorspace();
    void alignverspace();
    void alignsamewidth();
    void alignsameheight();
    void alignsamesize();
    void OntextBold();
    void OntextItalic();
    void OntextUnderLine();
    void OntextColor(QColor clr);
    void OntextFamily(const QString &family);
    void OntextSize(const QString &size);
    void OnShowRule();
    void OnShowGrid();
    void OnLock();
    void OnUnlock();
    void ruler();
    void OnCancelRuler();
    void tabClose(int index);
    void tabcurrentChanged(int index);
    void OnAlignLeftTop();
    void OnAlignLeftBottom();
    void OnGroup();
    void OnAutoGroup();
    void OnUnGroup();
    void OnRepairData();
    void OnMergeShapes();
    void OnStrokeWidth(int nIndex);
    void OnStrokeDashType(int nIndex);
    void OnStrokeColor(QColor clr);
    void OnFillColor(QColor clr);
    void OnFillUrl(const QString &str);
    void ReLoadFile(QAction *action);
    void OnCloseTab(QAction *action);
    void OnCloseAllTab(QAction *action);
    void OnCloseRightTab(QAction *action);
    void OnPositionColor(bool checked);
    void OnComment(bool checked);
    void OnImageContour();
    void OnVectorEngine();
    void OnAbout();
    void NestKit();
    void createTearLine(bool b);
    void showPreview();
    void newuploadFiles();
    void uploadFiles();
    void genetePdbPng(QString path, QString pngpath);
    void uploadFilesQiniu();
    void openVideo();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Dropped SVG files open in tabs (CSVGViewDrop.cpp).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool askToContinue(const QString &text);
    CSVGView *insertView(const QString &text, const QString &toolTip);

    MainFrameHost &m_host;
    CTabWidgetEx *m_tabs = nullptr;
};
