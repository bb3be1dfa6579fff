#include "CSVGCutPreparation.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementShape.h"
#include "CSVGIntersectionCheck.h"
#include "CSVGShapeUtils.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolylineClip.h"
#include "geometry/WarningPrompter.h"
#include "svg/PlotOutput.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace CSVGCutPreparation {


namespace {

// Window entries of several elements merged window by window, in order.
void mergeWindows(std::vector<QVector<QPolygonF>> &into, const std::vector<QVector<QPolygonF>> &from)
{
    if (into.size() < from.size())
        into.resize(from.size());
    for (size_t k = 0; k < from.size(); ++k)
        into[k] += from[k];
}

// Whether every polyline, moved left by shift, lies on the page (edges
// included).
bool allOnPage(const QVector<QPolygonF> &polylines, const QRectF &page, double shift)
{
    for (const QPolygonF &p : polylines) {
        const QRectF b = p.boundingRect().translated(-shift, 0.0);
        if (b.left() < page.left() || b.top() < page.top() || b.right() > page.right() || b.bottom() > page.bottom())
            return false;
    }
    return true;
}

// The rectangle holding both; unlike QRectF::united, one of zero width or
// height (a straight line) still counts.
QRectF boundsUnion(const QRectF &u, const QRectF &r)
{
    return QRectF(QPointF(std::min(u.left(), r.left()), std::min(u.top(), r.top())),
                  QPointF(std::max(u.right(), r.right()), std::max(u.bottom(), r.bottom())));
}

} // namespace

QRectF contentBounds(CSVGDocument *document)
{
    CSVGElement *root = document->rootElement();
    QRectF u;
    bool any = false;
    if (!root)
        return u;
    for (CSVGElement *c : root->children()) {
        CSVGElementShape *s = c->toShape();
        if (!s || !c->isShape())
            continue;
        const QRectF r = s->bounds().toQRectF();
        if (!any) {
            u = r;
            any = true;
        } else {
            u = boundsUnion(u, r);
        }
    }
    return u;
}

QVector<CutSegment> prepareCutDocument(CSVGDocument *document, double segmentLength, bool endMark)
{
    QVector<CutSegment> result;
    for (const CutSegmentDrawing &drawing : prepareCutSegments(document, segmentLength, endMark)) {
        CutSegment s;
        s.refused = drawing.refused;
        if (drawing.document)
            s.svgText = drawing.document->toSvgText();
        result.append(s);
    }
    return result;
}

std::vector<CutSegmentDrawing> prepareCutSegments(CSVGDocument *document, double segmentLength, bool endMark)
{
    std::vector<CutSegmentDrawing> result;
    if (!document || !(segmentLength > 0.0) || !std::isfinite(segmentLength) || !document->rootElement())
        return result;

    // The pieces are taken in cutting order from the document as it is: it is
    // neither copied nor reordered.
    CSVGElement *root = document->rootElement();
    const CuttingOrder order = cuttingOrder(root, cuttingSegmentLength(), false);
    std::vector<QPainterPath> outlines;
    outlines.reserve(order.pieces.size());
    for (CSVGElement *c : order.pieces) {
        CSVGElementShape *shape = c->toShape();
        if (!shape || !c->isShape())
            continue;
        const auto kids = order.children.find(c);
        outlines.push_back(kids == order.children.end() ? shape->transformedPath()
                                                        : transformedPathInOrder(c, kids->second));
    }

    QRectF content = contentBounds(document);
    if (endMark) {
        bool ok = false;
        double plotEnd = CSVGContext::instance().value(QStringLiteral("PlotEnd")).toDouble(&ok);
        if (!ok)
            plotEnd = 1.0;
        const double x = content.right() + plotEnd;
        const double h = document->pageRect().height();
        // The marks are made as path elements of a scratch drawing, placed under
        // the root, so that they are rounded and placed as drawn pieces are.
        CSVGDocument scratch;
        scratch.newDocument();
        bool any = !content.isNull();
        for (const auto &ends : {std::make_pair(h / 2 - 0.5, 0.0), std::make_pair(h / 2 + 0.5, h)}) {
            QPainterPath mark(QPointF(x, ends.first));
            mark.lineTo(x, ends.second);
            CSVGElement *e = CSVGUtils::createPathElement(&scratch, mark);
            CSVGElementShape *shape = e ? e->toShape() : nullptr;
            if (!shape)
                continue;
            e->updateMatrix(root, false);
            outlines.push_back(shape->transformedPath());
            const QRectF r = shape->bounds().toQRectF();
            content = any ? boundsUnion(content, r) : r;
            any = true;
        }
    }

    if (!(content.right() > segmentLength))
        return result;

    // One window list for all pieces in cutting order, as if they were one
    // group.
    std::vector<QVector<QPolygonF>> windows;
    const QRectF first = CSVGUtils::firstCutWindow(segmentLength);
    for (const QPainterPath &outline : outlines)
        mergeWindows(windows, segmentOutlines(outline, first, 0.0));

    // The cutter flips y about the page height of the text it is given: each segment
    // keeps the drawing's page height, so that it lands where the whole drawing would.
    const double sourceHeight = document->pageRect().height();
    for (size_t k = 0; k < windows.size(); ++k) {
        auto owned = std::make_unique<CSVGDocument>();
        CSVGDocument &segment = *owned;
        segment.newDocument();
        const double height = sourceHeight > 0.0 ? sourceHeight : double(segment.canvasHeight());
        segment.rootElement()->setAttribute(QStringLiteral("viewBox"),
                                            QStringLiteral("0 0 %1 %2").arg(segment.canvasWidth()).arg(height), false);
        segment.setPageRect(QRectF(0, 0, segment.canvasWidth(), height));
        for (const QPolygonF &p : windows[k])
            segment.addCutPolyline(p.translated(-double(k) * segmentLength, 0.0), document);
        CutSegmentDrawing s;
        // The border test only sees polylines crossing the page edge; one
        // wholly above y 0 or below the page would still leave the material.
        if (!PlotOutput::warnPiecesIntersect(&segment))
            s.refused = true;
        else if (!allOnPage(windows[k], segment.pageRect(), double(k) * segmentLength)) {
            WarningPrompter::current().warning(CSVGDocument::tr("Warning"), CSVGDocument::tr("Some pieces has intersected!"));
            s.refused = true;
        } else
            s.document = std::move(owned);
        result.push_back(std::move(s));
    }
    return result;
}

} // namespace CSVGCutPreparation
