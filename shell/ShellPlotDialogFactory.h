#pragma once

#include "app/PlotDialogFactory.h"

// The program's plot dialog, DlgPlot.
class ShellPlotDialogFactory : public PlotDialogFactory
{
public:
    QDialog *createDialog(CSVGDocument *document, const QString &name, QWidget *parent) override;
};
