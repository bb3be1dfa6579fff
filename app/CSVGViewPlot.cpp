/*
 * Checks the drawing and opens the plot dialog for it. filePlot first runs the intersection check
 * and stops if warnPiecesIntersect returns false. It then exports the SVG text and renders it once
 * to count the pieces; an empty export, no pieces or no installed factory ends it before the
 * dialog.
 */
#include "CSVGView.h"

#include "PlotDialogFactory.h"
#include "edit/CSVGIntersectionCheck.h"
#include "geometry/WarningPrompter.h"
#include "app/DrawingImages.h"
#include "svg/PlotOutput.h"

#include <QDialog>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

PlotDialogFactory *g_factory = nullptr;

// Bounds the preview's side: a page far taller than wide must not ask for a
// picture that cannot be allocated.
int previewExtent(double value)
{
    constexpr double kLargest = 16384;
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0, kLargest)) : 0;
}

} // namespace

PlotDialogFactory *PlotDialogFactory::current()
{
    return g_factory;
}

void PlotDialogFactory::install(PlotDialogFactory *factory)
{
    g_factory = factory;
}

void CSVGView::filePlot()
{
    CSVGIntersectionCheck::checkIntersectionOptimized(&m_document, true);
    if (!PlotOutput::warnPiecesIntersect(&m_document))
        return;
    const QString text = PlotOutput::exportSvgText(&m_document, -1, 0.0, -1, -1, false);
    if (text.isEmpty())
        return;

    QRectF page = m_document.pageRect();
    // The preview is 512 pixels wide with the page's proportions: 1024 by 2048 gives 512 by 1024,
    // while 1 by 100 would give a height of 51200, cut to 16384.
    const double scale = page.width() > 0 ? 512.0 / page.width() : 0.0;
    int pieces = 0;
    // The picture itself is thrown away; only the piece count matters.
    DrawingImages::renderToImage(&pieces, text, QStringLiteral("png"), previewExtent(page.width() * scale),
                                 previewExtent(page.height() * scale), &page, 0);
    if (pieces < 1) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"), CSVGView::tr("No pieces to cut!"));
        return;
    }
    PlotDialogFactory *factory = PlotDialogFactory::current();
    if (!factory)
        return;
    const std::unique_ptr<QDialog> dialog(factory->createDialog(&m_document, m_designName, this));
    if (dialog)
        dialog->exec();
}
