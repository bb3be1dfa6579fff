#pragma once

#include "svg/CSVGDocument.h"

#include <QDateTime>
#include <QGraphicsView>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>

class CanvasHost;
class CSVGRulerItem;
class CSVGScene;
class QGraphicsLineItem;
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
    CSVGScene *svgScene() const { return m_scene; }
    QString designName() const { return m_designName; }
    void setDesignName(const QString &name) { m_designName = name; }

    bool hasSelection(bool warn);
    void setTool(int tool);

    // The nesting command: checks the selected pieces, then asks the back end
    // for the user record through the installed NestingDialogFactory.
    void optimizePieces();
    // Runs the nesting dialog that the user record's "allowtype" chooses.
    void openNestingDialog(const QString &replyText);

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

    QList<QGraphicsItem *> rulers() const { return m_rulers; }
    SelectRubberBand *rubberBand() const { return m_rubberBand; }

public slots:
    void repaint();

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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void keyCommand(QKeyEvent *event);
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
    CSVGDocument m_document;
    QDateTime m_blinkClock;
    int m_autosaveTimerId = 0;
    CSVGScene *m_scene = nullptr;
};
