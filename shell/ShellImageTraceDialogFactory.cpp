/*
 * Runs the tracing dialog modally and hands back its polygons; the caller's list is written only
 * after the dialog is accepted.
 */
#include "shell/ShellImageTraceDialogFactory.h"

#include "dialogs/imagetools/ImagePerspectiveDialog.h"

bool ShellImageTraceDialogFactory::runDialog(bool autoMode, const QString &imagePath, QWidget *parent,
                                             QList<Vennor::Polygon> *polygons)
{
    ImagePerspectiveDialog dialog(autoMode, parent);
    // A refused picture has had its message.
    if (!dialog.loadImage(imagePath) || dialog.exec() != QDialog::Accepted)
        return false;
    *polygons = dialog.tracedPolygons();
    return true;
}
