#pragma once

#include "app/CanvasCommand.h"
#include "svg/CSVGDocument.h"
#include "svg/EditSession.h"

#include <QDateTime>
#include <QJsonArray>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AutoSaveCopy;
class CanvasHost;
class CanvasTextDialog;
class QTextCharFormat;
class QPaintDevice;
class CanvasDragLayer;
class CanvasTileCache;
class CSVGRulerItem;
class CSVGScene;
class QGraphicsLineItem;
class QGraphicsPathItem;
class QGraphicsTextItem;
class SelectRubberBand;
class SVGCurveItem;
class SVGPathItem;

// The drawing canvas of one document tab: owns its document, shows it through
// its scene, zooms, and turns mouse, wheel and key input into tool operations.
class CSVGView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit CSVGView(CanvasHost *frame);
    ~CSVGView() override;

    CSVGDocument &document() { return m_document; }
    // The tools' state, view matrix and display flags of this canvas over its drawing.
    EditSession &session() { return m_session; }
    CSVGScene *svgScene() const { return m_scene; }
    QString designName() const { return m_designName; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QPointF copyPoint() const { return m_copyPoint; }

    // Loading a drawing into this canvas (CSVGViewFile.cpp).
    // False, with the drawing as it was, when the file cannot be read.
    bool openFile(const QString &path);
    void openData(const QByteArray &data);
    void setDesignName(const QString &name) { m_designName = name; }

    bool hasSelection(bool warn);

    // Saving and exporting (CSVGViewSave.cpp). A failed save leaves the old
    // file as it was, tells the user and keeps the drawing modified.
    bool save();
    // Asks for the file; name receives its file name after a successful save.
    // Cancelled or failed, the file path stays what it was.
    bool fileSaveAs(QString &name);
    QString fileText();
    QImage thumbnailImage();
    bool saveThumbnail(const QString &path);
    void fileSaveASPng();
    void fileSaveASJpg();
    void fileSaveASDxf();
    // Saves into the account's cloud storage through its dialog.
    void fileSave();
    // Prints the page's pieces turned a quarter to the left onto the device
    // (CSVGViewPrint.cpp); filePrint asks for the printer first.
    bool printDrawing(QPaintDevice *device, double dotsPerMillimetre);
    void filePrint();
    // Reads the file again; the caller asks first when the drawing is modified.
    bool reloadFile();

    // The album of the design shown here and whether the album dock is shown for it.
    QJsonArray albumUrls() const { return m_albumUrls; }
    void setAlbumUrls(const QJsonArray &urls) { m_albumUrls = urls; }
    bool isModelAlbumShown() const { return m_modelAlbumShown; }
    void setModelAlbumShown(bool shown) { m_modelAlbumShown = shown; }
    void setTool(int tool);

    // The nesting command: checks the selected pieces, then asks the back end
    // for the user record through the installed NestingDialogFactory.
    void optimizePieces();
    // Runs the nesting dialog that the user record's "allowtype" chooses.
    void openNestingDialog(const QString &replyText);
    // The cut command: checks the pieces, then runs the installed plot dialog.
    void filePlot();
    // Trace a chosen picture into outlines through the installed
    // ImageTraceDialogFactory (CSVGViewTrace.cpp); the vector engine also
    // simplifies the holes.
    void traceImage();
    void vectorizeImage();

    // Physical zoom: 1.0 shows one document millimetre as one millimetre on the primary screen.
    double currentScale() const;
    void zoomAt(double sx, double sy, const QPoint &anchor);
    void zoomBy(double sx, double sy);
    void fitToContents();

    // Wheel zoom per notch, in and out.
    static constexpr double kWheelZoomIn = 1.122208506340478;
    static constexpr double kWheelZoomOut = 0.8911;
    static constexpr double kMinScale = 0.001;
    // Room for the items' device pixmaps of a zoomed-in view of a large drawing.
    static constexpr int kItemCacheKilobytes = 256 * 1024;

    // On (the default), the page and shapes are painted from cached squares of the
    // zoomed drawing; off, the scene paints every visible item (the squares are kept
    // up to date meanwhile).
    void setTileCaching(bool on);
    bool isTileCaching() const { return m_tiled; }
    CanvasTileCache *tileCache() const { return m_tiles; }
    // The selection shown moved while a drag of it is held.
    CanvasDragLayer *dragLayer() const { return m_dragLayer; }

    // The enciphered copy of the unsaved drawing (CSVGViewAutoSave.cpp); the
    // view removes it when the drawing is saved or the view goes.
    QString autosavePath() const;
    // The copy's path and the one a copy under way is written to.
    QStringList autosavePaths() const;
    // Writes the copy now when the drawing changed since the last one; false when it could not be written.
    bool autosaveNow();
    // A copy begun by the timer and not yet written.
    bool isAutosaveUnderWay() const;
    // A restored drawing keeps the copy it came from until it is saved or closed.
    void adoptAutosaveCopy(const QString &path);
    void dropAutosaveCopy();

    QList<QGraphicsItem *> rulers() const { return m_rulers; }
    SelectRubberBand *rubberBand() const { return m_rubberBand; }
    // The transient items of the node tools' gestures (CSVGViewNodeTools.cpp).
    SVGPathItem *pathItem() const { return m_pathItem; }
    QGraphicsLineItem *cutLine() const { return m_cutLine; }
    SVGCurveItem *bendPreview() const { return m_bendPreview; }
    CSVGRulerItem *rulerInProgress() const { return m_rulerInProgress; }
    // Ends whatever gesture runs: a path being drawn is committed as on Escape, a cut
    // line, ruler, bend preview or band goes, a rotation drag is finished.
    void endGestures();

    // The editing and view commands of the main window (CSVGViewCommands.cpp).
    CanvasTextDialog *textDialog() const;
    void setPickTextPosition(bool on) { m_pickTextPosition = on; }
    bool isPickingTextPosition() const { return m_pickTextPosition; }
    void insertFormattedText(const QString &text, const QTextCharFormat &format, const QPointF &position);
    void applyStyle(const QStringList &names, const QStringList &values, bool storeAsDefaults);
    void OntextChanged(QString strName, QString strValue);
    void setCanvasSize(const QRectF &rect);
    void removeRulers();
    bool isTemplateMode() const { return m_templateMode; }
    QList<QGraphicsPathItem *> templateOutlines() const { return m_templateOutlines; }
    double expandDistance() const { return m_expandDistance; }
    // Starts the inset expansion tool with the distance it expands by.
    void PartialExpand(double distance);
    void insertImageFile(const QString &path);
    // True when the tear line was made and kept.
    bool createTearLine(bool b);

    // Runs one command of the main window on this canvas when what it needs is
    // there; what it throws is logged. False when it did not run.
    bool runCommand(CanvasCommandId id, const QVariant &argument = QVariant());

public slots:
    void OnUndo();
    void OnDel();
    void OnClear();
    void OnRepairData(int deta);
    void OnRepairData();
    void OnPrintImage();
    void OnReplaceImage();
    void createTemplate();
    void updateTemplate();
    void OnCanvasDeepBlack();
    void OnCanvasDeepBlue();
    void OnCanvasMidBlue();
    void OnCanvasLightBlue();
    void OnCanvasWhite();
    void OnCanvasMoreColor();
    void OnCanvasNoBack();
    void OnDrawImage();

public slots:
    void repaint();
    // The application-wide copy (CSVGViewClipboard.cpp).
    void OnCopy();
    void OnPaste();
    // Drawing goes on at the end of the selected path.
    void OnDrawContinue();

signals:
    // Declared for the main window's text editing; the canvas emits neither.
    void textInserted(QGraphicsTextItem *item);
    void finishedTextEditor();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Dropped files, SVG text and images (CSVGViewDrop.cpp).
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // After a nesting that moved pieces without being accepted: repaint with
    // the frame and size fields, and bring the pieces into view.
    void showNestedPieces();
    // Zooms and scrolls so that the rectangle (scene units) fills the view with a small margin.
    void fitToRect(QRectF rect);
    void openTextDialog();
    bool pickTextPosition(const QPoint &viewPoint);
    void repaintIfDirty();
    // Schedules the viewport's repaint of what changed in the scene.
    void showSceneChanges(const QList<QRectF> &sceneRects);
    // Schedules the repaint of an area where shapes changed: the shape items are hidden
    // from Qt's scene while the squares paint them, so the scene reports none of it.
    // The areas of one turn of the event loop are shown together.
    void showShapeArea(const QRectF &sceneRect);
    void showShapeAreas();
    void refreshActions();
    void showCanvasColor(const QColor &colour);
    void keyCommand(QKeyEvent *event);
    // Runs one step of a mouse handler; what it throws is logged with the handler's name.
    void runGuarded(const char *handler, const std::function<void()> &step);
    void toolPress(QMouseEvent *event);
    void toolRelease(QMouseEvent *event);
    void toolMove(QMouseEvent *event);
    void rightRelease(QMouseEvent *event);
    void middlePress(QMouseEvent *event);
    void middleRelease(QMouseEvent *event);
    void applyCursor(int code);
    void refreshPickTolerance();
    void clampZoom(double &sx, double &sy) const;
    void endBand();
    bool placeCopy(const QPointF &point);
    void followCopy(const QPointF &point);
    // The node tools' parts of the mouse handlers (CSVGViewNodeTools.cpp); each returns
    // true when it took the event.
    bool nodeToolPress(int tool, QPointF point, bool handleHit);
    bool nodeToolRightPress(int tool, const QPointF &point);
    bool nodeToolMove(int tool, const QPointF &point);
    bool nodeToolRelease(int tool, QMouseEvent *event);
    void rotateByDrag(const QPoint &to);
    void finishPath(bool dropRubberBand);
    void traceImageFile(bool vectorize);

    SelectRubberBand *m_rubberBand = nullptr;
    QPoint m_pressPoint;
    bool m_leftDown = false;
    bool m_rightDown = false;
    QPointF m_rotationCentre;
    QList<QGraphicsItem *> m_rulers;
    CSVGRulerItem *m_rulerInProgress = nullptr;
    bool m_middleDown = false;
    QGraphicsLineItem *m_cutLine = nullptr;
    SVGCurveItem *m_bendPreview = nullptr;
    QPainterPath m_markedPath;
    SVGPathItem *m_pathItem = nullptr;
    QPoint m_lastMousePoint;
    QMutex m_viewMutex;
    CanvasHost *m_frame;
    QString m_filePath;
    QString m_designName;
    QJsonArray m_albumUrls;
    QPointF m_copyPoint;
    bool m_modelAlbumShown = false;
    // Before the document: the document's last clearing still reaches it.
    EditSession m_session;
    CSVGDocument m_document;
    QDateTime m_blinkClock;
    int m_autosaveTimerId = 0;
    QString autosaveName() const;
    // After the document: it goes first.
    std::unique_ptr<AutoSaveCopy> m_autosave;
    CSVGScene *m_scene = nullptr;
    CanvasTileCache *m_tiles = nullptr;
    CanvasDragLayer *m_dragLayer = nullptr;
    bool m_tiled = true;
    QList<QRectF> m_shapeAreas;
    QRectF m_shapeAreasBeyond;
    bool m_shapeAreasPosted = false;
    QPointer<CanvasTextDialog> m_textDialog;
    bool m_pickTextPosition = false;
    bool m_templateMode = false;
    QList<QGraphicsPathItem *> m_templateOutlines;
    double m_expandDistance = 0.0;
    friend class CanvasTileCache;
};
