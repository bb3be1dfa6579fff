#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

class CanvasTextDialog;
class CSVGView;
class QWidget;

// The drawing dialogs, which live above the canvas and the main window. The
// program installs the factory that runs them; without one the commands that
// need them do nothing.
class DrawingDialogFactory
{
public:
    virtual ~DrawingDialogFactory() = default;

    // The gradient and pattern dialogs, without parent: the fragment text, empty when cancelled.
    virtual QString gradientFragment() = 0;
    virtual QString patternFragment() = 0;
    // The canvas dialog; false when cancelled.
    virtual bool canvasSize(QWidget *parent, QSize *size) = 0;
    // The offset dialog with the given title; the signed distance in millimetres.
    virtual bool offsetDistance(QWidget *parent, bool inward, const QString &title, double *distance) = 0;
    // The resize dialog opened on a size in millimetres; the new size in millimetres.
    virtual bool resizeTo(QWidget *parent, const QSizeF &start, QSizeF *result) = 0;
    virtual void about() = 0;
    // The text tool's dialog, created hidden; the view owns it.
    virtual CanvasTextDialog *createTextDialog(CSVGView *view, const QPointF &point, QWidget *parent) = 0;
    // The model album's picture viewer, with a slot setImagePaths(QList<QByteArray>, int);
    // null when there is none.
    virtual QWidget *createImageViewer(QWidget * /*parent*/) { return nullptr; }

    static DrawingDialogFactory *current();
    // Not owned; null removes it.
    static void install(DrawingDialogFactory *factory);
};
