#include "app/CSVGView.h"

#include "app/ShapePainter.h"
#include "svg/PlotOutput.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

bool CSVGView::printDrawing(QPaintDevice *device, double dotsPerMillimetre)
{
    const QString text = PlotOutput::exportSvgText(&m_document, -1, 0.0, -1, -1, false);
    if (text.isEmpty())
        return false;
    CSVGDocument copy;
    copy.loadFromText(text, false);
    const QRectF bounds = copy.contentBounds();
    // Turned a quarter to the left about the origin and moved to the page's
    // corner: (x, y) goes to (y - top, right - x), in printer dots.
    const double s = dotsPerMillimetre;
    const CSVGMatrix matrix(0.0, -s, s, 0.0, -s * bounds.top(), s * bounds.right());
    QPainter painter;
    if (!painter.begin(device))
        return false;
    ShapePainter().paintTopLevel(copy, &painter, matrix);
    return painter.end();
}

void CSVGView::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printDrawing(&printer, printer.resolution() / 25.4);
}
