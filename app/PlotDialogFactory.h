#pragma once

#include <QString>

class CSVGDocument;
class QDialog;
class QWidget;

// The plot dialog that the canvas's cut command runs; it lives above the
// canvas, so the application installs a maker for it. Without one the
// command stops after its checks.
class PlotDialogFactory
{
public:
    virtual ~PlotDialogFactory() = default;

    // The plot dialog for the document under the given name; null when there
    // is none. The caller runs and deletes it.
    virtual QDialog *createDialog(CSVGDocument *document, const QString &name, QWidget *parent) = 0;

    static PlotDialogFactory *current();
    // Not owned; null removes it.
    static void install(PlotDialogFactory *factory);
};
