#pragma once

#include "trace/Polygon.h"

#include <QList>
#include <QString>

class QWidget;

// The straightening and tracing dialog that the canvas's picture commands
// run; it lives above the canvas, so the application installs a runner for
// it. Without one the commands stop after choosing the picture.
class ImageTraceDialogFactory
{
public:
    virtual ~ImageTraceDialogFactory() = default;

    // Runs the dialog modally on the picture; true, with its outlines in
    // millimetres, when it was accepted.
    virtual bool runDialog(bool autoMode, const QString &imagePath, QWidget *parent,
                           QList<Vennor::Polygon> *polygons) = 0;

    static ImageTraceDialogFactory *current();
    // Not owned; null removes it.
    static void install(ImageTraceDialogFactory *factory);
};
