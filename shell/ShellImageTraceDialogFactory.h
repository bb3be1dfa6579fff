#pragma once

#include "app/ImageTraceDialogFactory.h"

// The program's straightening and tracing dialog, ImagePerspectiveDialog.
class ShellImageTraceDialogFactory : public ImageTraceDialogFactory
{
public:
    bool runDialog(bool autoMode, const QString &imagePath, QWidget *parent,
                   QList<Vennor::Polygon> *polygons) override;
};
