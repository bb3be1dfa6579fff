#include "dialogs/StandardDrawingDialogs.h"

#include "dialogs/CDlgAbout.h"
#include "dialogs/CDlgGradient.h"
#include "dialogs/CDlgPattern.h"
#include "dialogs/DlgCanvas.h"
#include "dialogs/DlgSizeExpand.h"
#include "dialogs/DlgSizeModify.h"
#include "dialogs/DlgText.h"
#include "dialogs/ImageViewer.h"

QString StandardDrawingDialogs::gradientFragment()
{
    CDlgGradient dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.applyGradient() : QString();
}

QString StandardDrawingDialogs::patternFragment()
{
    CDlgPattern dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.applyPattern() : QString();
}

bool StandardDrawingDialogs::canvasSize(QWidget *parent, QSize *size)
{
    DlgCanvas dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *size = dialog.canvasSize();
    return true;
}

bool StandardDrawingDialogs::offsetDistance(QWidget *parent, bool inward, const QString &title, double *distance)
{
    DlgSizeExpand dialog(inward, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *distance = dialog.result();
    return true;
}

bool StandardDrawingDialogs::resizeTo(QWidget *parent, const QSizeF &start, QSizeF *result)
{
    DlgSizeModify dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *result = dialog.resultSize();
    return true;
}

void StandardDrawingDialogs::about()
{
    CDlgAbout dialog;
    dialog.exec();
}

CanvasTextDialog *StandardDrawingDialogs::createTextDialog(CSVGView *view, const QPointF &point, QWidget *parent)
{
    return new DlgText(view, point, parent);
}

QWidget *StandardDrawingDialogs::createImageViewer(QWidget *parent)
{
    return new ImageViewer(parent);
}
