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
            u = QRectF(QPointF(std::min(u.left(), r.left()), std::min(u.top(), r.top())),
                       QPointF(std::max(u.right(), r.right()), std::max(u.bottom(), r.bottom())));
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

    const QString text = document->serialize();
    auto work = std::make_unique<CSVGDocument>();
    work->loadFromText(text, false);
    CSVGElement *root = work->rootElement();
    if (!root)
        return result;
    for (CSVGElement *c : root->children())
        c->updateMatrix(root, false);

    orderChildrenForCutting(root, cuttingSegmentLength(), false);

    if (endMark) {
        bool ok = false;
        double plotEnd = CSVGContext::instance().value(QStringLiteral("PlotEnd")).toDouble(&ok);
        if (!ok)
            plotEnd = 1.0;
        const double x = contentBounds(work.get()).right() + plotEnd;
        const double h = document->pageRect().height();
        for (const auto &ends : {std::make_pair(h / 2 - 0.5, 0.0), std::make_pair(h / 2 + 0.5, h)}) {
            QPainterPath mark(QPointF(x, ends.first));
            mark.lineTo(x, ends.second);
            if (CSVGElement *e = CSVGUtils::createPathElement(work.get(), mark)) {
                root->addChild(e, true, true);
                e->updateMatrix(root, false);
            }
        }
    }

    if (!(contentBounds(work.get()).right() > segmentLength))
        return result;

    // One window list for all pieces in cutting order, as if they were one
    // group.
    std::vector<QVector<QPolygonF>> windows;
    const QRectF first = CSVGUtils::firstCutWindow(segmentLength);
    for (CSVGElement *c : root->children())
        mergeWindows(windows, segmentOutlines(c, first, 0.0));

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
