#pragma once

#include "app/DrawingDialogFactory.h"

// Runs the drawing dialogs modally, as the program shows them.
class StandardDrawingDialogs : public DrawingDialogFactory
{
public:
    QString gradientFragment() override;
    QString patternFragment() override;
    bool canvasSize(QWidget *parent, QSize *size) override;
    bool offsetDistance(QWidget *parent, bool inward, const QString &title, double *distance) override;
    bool resizeTo(QWidget *parent, const QSizeF &start, QSizeF *result) override;
    void about() override;
    CanvasTextDialog *createTextDialog(CSVGView *view, const QPointF &point, QWidget *parent) override;
    QWidget *createImageViewer(QWidget *parent) override;
};
