#include "CSVGCutPreparation.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementShape.h"
#include "CSVGIntersectionCheck.h"
#include "CSVGShapeUtils.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolylineClip.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace CSVGCutPreparation {


double segmentLengthSetting()
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QStringLiteral("SegmentLength")).toDouble(&ok);
    return ok ? v : 500.0;
}



namespace {

// Window entries of several elements merged window by window, in order.
void mergeWindows(std::vector<QVector<QPolygonF>> &into, const std::vector<QVector<QPolygonF>> &from)
{
    if (into.size() < from.size())
        into.resize(from.size());
    for (size_t k = 0; k < from.size(); ++k)
        into[k] += from[k];
}

double boundsArea(CSVGElement *e)
{
    CSVGElementShape *s = e->toShape();
    if (!s)
        return 0.0;
    const CSVGRect r = s->bounds();
    return r.width * r.height;
}

void setChildOrder(CSVGElement *parent, const std::vector<CSVGElement *> &order)
{
    QVector<CSVGElement *> rest;
    for (CSVGElement *c : parent->children())
        if (std::find(order.begin(), order.end(), c) == order.end())
            rest.append(c);
    for (CSVGElement *c : order)
        parent->detachChild(c);
    for (CSVGElement *c : rest)
        parent->detachChild(c);
    for (CSVGElement *c : order)
        parent->addChild(c, false, false);
    for (CSVGElement *c : rest)
        parent->addChild(c, false, false);
    parent->updateMatrix(parent->parent(), false);
}

} // namespace


void orderForCutting(CSVGElement *root, double segmentLength)
{
    std::vector<CSVGElement *> top(root->children().begin(), root->children().end());
    const std::vector<CSVGElement *> order = orderPiecesForCutting(buildPieceRecords(top, 0.5, segmentLength));
    setChildOrder(root, order);
    for (CSVGElement *piece : order) {
        if (!piece->isShape() || piece->childCount() == 0)
            continue;
        std::vector<CSVGElement *> kids(piece->children().begin(), piece->children().end());
        std::stable_sort(kids.begin(), kids.end(),
                         [](CSVGElement *a, CSVGElement *b) { return boundsArea(a) < boundsArea(b); });
        CSVGElement *largest = kids.back();
        kids.pop_back();
        std::vector<CSVGElement *> inner = orderPiecesForCutting(buildPieceRecords(kids, 0.5, segmentLength));
        inner.push_back(largest);
        setChildOrder(piece, inner);
    }
}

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

    orderForCutting(root, segmentLengthSetting());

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

    for (size_t k = 0; k < windows.size(); ++k) {
        CSVGDocument segment;
        segment.newDocument();
        segment.setPageRect(QRectF(0, 0, segment.canvasWidth(), segment.canvasHeight()));
        for (const QPolygonF &p : windows[k])
            segment.addCutPolyline(p.translated(-double(k) * segmentLength, 0.0), document);
        CutSegment s;
        if (CSVGDocument::warnPiecesIntersect(&segment))
            s.svgText = segment.toSvgText();
        else
            s.refused = true;
        result.append(s);
    }
    return result;
}

} // namespace CSVGCutPreparation
