/*
 * Builds a new plot dialog for a document, name and parent on each request.
 */
#include "shell/ShellPlotDialogFactory.h"

#include "plot/DlgPlot.h"

QDialog *ShellPlotDialogFactory::createDialog(CSVGDocument *document, const QString &name, QWidget *parent)
{
    return new DlgPlot(document, name, parent);
}
