// Plot output of the SVG writer: the pieces wholly on the page, in cutting
// order, with the optional end line and frame-wide polyline bands.

#include "svg/context/CSVGContext.h"
#include "CSVGCuttingRecords.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolylineClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double settingNumber(const char *key, double fallback)
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QString::fromLatin1(key)).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

void setChildOrder(CSVGElement *parent, const std::vector<CSVGElement *> &order)
{
    for (CSVGElement *c : order)
        parent->detachChild(c);
    for (CSVGElement *c : order)
        parent->addChild(c, false, false);
    parent->updateMatrix(parent->parent(), false);
}

double boundsArea(CSVGElement *e)
{
    CSVGElementShape *s = e->toShape();
    if (!s)
        return 0.0;
    const CSVGRect r = s->bounds();
    return r.width * r.height;
}

CSVGElement *addPath(CSVGDocument &doc, double x, double y0, double y1)
{
    CSVGElement *e = doc.createElement(QStringLiteral("path"));
    e->setAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"), false);
    e->setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("d"),
                    QStringLiteral("M%1 %2 L%1 %3").arg(x, 0, 'f', 2).arg(y0, 0, 'f', 2).arg(y1, 0, 'f', 2), true);
    doc.rootElement()->appendChild(e, true);
    e->updateMatrix(doc.rootElement(), false);
    return e;
}

} // namespace

QString CSVGDocument::exportSvgText(int frameWidth, double frameOverlap, int firstFrame, int lastFrame, bool plotEnd)
{
    if (!warnPiecesIntersect(this))
        return QString();
    CSVGRect clip;
    clip.fromQRectF(m_pageRect);
    clip = clip.transformed(m_pageMatrix);
    return declaration() + plotText(clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
}

QString CSVGDocument::plotText(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                               int lastFrame, bool plotEnd)
{
    const QString text = serialize();
    CSVGDocument copy;
    copy.loadFromText(text, false);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return QString();

    // Only the shapes wholly on the page are plotted.
    for (CSVGElement *c : QVector<CSVGElement *>(root->children())) {
        CSVGElementShape *shape = c->isShape() ? c->toShape() : nullptr;
        if (shape)
            c->updateMatrix(root, false);
        if (!shape || clip.isEmpty() || !clip.contains(shape->bounds()))
            root->deleteChild(c);
    }

    const double segmentLength = settingNumber("SegmentLength", 500.0);
    std::vector<CSVGElement *> top(root->children().begin(), root->children().end());
    std::stable_sort(top.begin(), top.end(), lessByPosition);
    const std::vector<CSVGElement *> order = orderPiecesForCutting(buildPieceRecords(top, 0.5, segmentLength));
    setChildOrder(root, order);
    for (CSVGElement *piece : order) {
        if (piece->childCount() == 0)
            continue;
        std::vector<CSVGElement *> kids(piece->children().begin(), piece->children().end());
        std::stable_sort(kids.begin(), kids.end(), lessByPosition);
        std::stable_sort(kids.begin(), kids.end(),
                         [](CSVGElement *a, CSVGElement *b) { return boundsArea(a) < boundsArea(b); });
        CSVGElement *largest = kids.back();
        kids.pop_back();
        std::vector<CSVGElement *> inner = orderPiecesForCutting(buildPieceRecords(kids, 0.5, segmentLength));
        inner.push_back(largest);
        // Children that are not shapes keep their place after the shapes.
        for (CSVGElement *c : piece->children())
            if (std::find(inner.begin(), inner.end(), c) == inner.end())
                inner.push_back(c);
        setChildOrder(piece, inner);
    }

    if (plotEnd) {
        const double x = copy.contentBounds().right() + settingNumber("PlotEnd", 1.0);
        const double h = m_pageRect.height();
        addPath(copy, x, h * 0.5 - 0.5, 0.0);
        addPath(copy, x, h * 0.5 + 0.5, h);
    }

    if (frameWidth > 0 && root->childCount() > 0) {
        copy.clearSelection();
        copy.selectAll();
        copy.groupSelection();
        if (copy.contentBounds().right() > frameWidth)
            buildCutPolylines(&copy, CSVGUtils::firstCutWindow(frameWidth), frameOverlap, firstFrame, lastFrame);
    }

    QString result;
    root->writeXml(result, 0, CSVGRect());
    return result;
}
