// Plot output of the SVG writer: the pieces wholly on the page, in cutting
// order, with the optional end line and frame-wide polyline bands.

#include "svg/context/CSVGContext.h"
#include "CSVGCuttingRecords.h"
#include "PlotOutput.h"
#include "CSVGDocument.h"
#include "DocumentReader.h"
#include "DocumentWriter.h"
#include "CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/IntersectionSearch.h"
#include "geometry/PolylineClip.h"
#include "geometry/WarningPrompter.h"

#include <cmath>

namespace {

double settingNumber(const char *key, double fallback)
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QString::fromLatin1(key)).toDouble(&ok);
    // A conversion can succeed and still give an infinity or NaN, which would end up in path
    // coordinates.
    return ok && std::isfinite(v) ? v : fallback;
}

CSVGElement *addPath(CSVGDocument &doc, double x, double y0, double y1)
{
    CSVGElement *e = doc.createElement(QStringLiteral("path"));
    e->setAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"), false);
    e->setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    // The first arg fills both %1 places, so the line is vertical: x 101, y0 149.5 and y1 0 give
    // "M101.00 149.50 L101.00 0.00".
    e->setAttribute(QStringLiteral("d"),
                    QStringLiteral("M%1 %2 L%1 %3").arg(x, 0, 'f', 2).arg(y0, 0, 'f', 2).arg(y1, 0, 'f', 2), true);
    doc.rootElement()->appendChild(e, true);
    e->updateMatrix(doc.rootElement(), false);
    return e;
}

} // namespace

QString PlotOutput::exportSvgText(CSVGDocument *document, int frameWidth, double frameOverlap, int firstFrame,
                                  int lastFrame, bool plotEnd)
{
    // Runs on the drawing itself, whose last intersection check left the ids it reads. A null
    // document also ends here, as the check answers false for it.
    if (!warnPiecesIntersect(document))
        return QString();
    CSVGRect clip;
    clip.fromQRectF(document->pageRect());
    // The page rectangle goes through the page matrix before shape bounds are compared with it.
    clip = clip.transformed(document->pageMatrix());
    return DocumentWriter::declaration() + plotText(document, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
}

QString PlotOutput::plotText(CSVGDocument *document, const CSVGRect &clip, int frameWidth, double frameOverlap,
                             int firstFrame, int lastFrame, bool plotEnd)
{
    // The pieces are kept in a copy made in memory: the drawing stays as it is.
    CSVGDocument copy;
    DocumentReader(copy).copyDrawing(*document);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return QString();
    // The page height comes from the source drawing, not from the copy.
    keepPlotPieces(&copy, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd, document->pageRect().height());
    QString result;
    root->writeXml(result, 0, CSVGRect());
    return result;
}

// The order of steps matters: shapes off the page go first, so they neither take part in the
// ordering nor widen the content bounds that place the end line. The end line is added before the
// frames are cut, so it is cut with the pieces.
void PlotOutput::keepPlotPieces(CSVGDocument *document, const CSVGRect &clip, int frameWidth, double frameOverlap,
                                int firstFrame, int lastFrame, bool plotEnd, double pageHeight)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return;

    // Only the shapes wholly on the page are plotted.
    for (CSVGElement *c : QVector<CSVGElement *>(root->children())) {
        // The loop walks its own copy of the child list, because deleteChild changes the root's
        // list on the way.
        CSVGElementShape *shape = c->isShape() ? c->toShape() : nullptr;
        // Brings the matrix up to date before the bounds are read below.
        if (shape)
            c->updateMatrix(root, false);
        if (!shape || clip.isEmpty() || !clip.contains(shape->bounds()))
            root->deleteChild(c);
    }

    // Ordered before the end line is appended, so that the line stays behind all pieces.
    orderChildrenForCutting(root, cuttingSegmentLength(), true);

    if (plotEnd) {
        // Taken once, before either half is added, so both halves share one x.
        const double x = document->contentBounds().right() + settingNumber("PlotEnd", 1.0);
        // Two halves run from the middle outwards with a gap of one unit: for a page height of
        // 300, from 149.5 to 0 and from 150.5 to 300.
        addPath(*document, x, pageHeight * 0.5 - 0.5, 0.0);
        addPath(*document, x, pageHeight * 0.5 + 0.5, pageHeight);
    }

    if (frameWidth > 0 && root->childCount() > 0) {
        document->clearSelection();
        document->selectAll();
        document->groupSelection();
        // Content that ends within the first frame is not cut: with a frame width of 600, a right
        // edge at 600 stays as it is and one at 601 is cut.
        if (document->contentBounds().right() > frameWidth)
            buildCutPolylines(document, CSVGUtils::firstCutWindow(frameWidth), frameOverlap, firstFrame, lastFrame);
    }
}

bool PlotOutput::warnPiecesIntersect(CSVGDocument *document)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return false;
    for (CSVGElement *child : root->children()) {
        CSVGElementShape *shape = child->toShape();
        if (!shape || !child->isShape())
            continue;
        CSVGRect page;
        page.fromQRectF(document->pageRect());
        // An id found intersecting counts only while its shape lies wholly on the page. Crossing
        // the border is tested apart from that, on the transformed path's own rectangle.
        const bool offending = (page.contains(shape->bounds()) && document->intersectingIds().contains(child->getId()))
            || CSVGUtils::crossesPageBorder(shape->transformedPath().boundingRect(), document->pageRect());
        if (offending) {
            WarningPrompter::current().warning(CSVGDocument::tr("Warning"), CSVGDocument::tr("Some pieces has intersected!"));
            // The first offending shape ends the check, so one warning is shown however many there
            // are.
            return false;
        }
    }
    return true;
}

void PlotOutput::buildCutPolylines(CSVGDocument *document, const QRectF &window, double overlap, int first, int last)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return;
    std::vector<QVector<QPolygonF>> windows;
    while (root->childCount() > 0) {
        // Takes the first child until none is left; the loop ends because each round deletes the
        // child, after its outlines have been read.
        CSVGElement *child = root->childAt(0);
        // Each child gives its own window list, appended after the others.
        const auto own = segmentOutlines(child, window, overlap);
        windows.insert(windows.end(), own.begin(), own.end());
        root->deleteChild(child);
    }
    if (windows.empty())
        return;
    // Frames count from 0 and last is included: a window width of 600 with first 1 and last 2
    // gives the range 600 to 1800.
    const double x0 = window.width() * first;
    const double x1 = window.width() * (last + 1);
    for (const QVector<QPolygonF> &entry : windows)
        for (const QPolygonF &p : entry) {
            const QRectF b = p.boundingRect();
            // Polylines are kept or dropped whole by their bounding box. Both comparisons are
            // strict, so one that merely touches the edge of the range is dropped.
            if (b.right() > x0 && b.left() < x1)
                document->addCutPolyline(p);
        }
}
