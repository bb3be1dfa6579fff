// Plot output of the SVG writer: the pieces wholly on the page, in cutting
// order, with the optional end line and frame-wide polyline bands.

#include "CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementPolyline.h"
#include "CSVGElementShape.h"
#include "CSVGUtils.h"
#include "IntersectionSearch.h"
#include "PieceRecord.h"
#include "PolylineClip.h"
#include "WarningPrompter.h"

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

// The cutting refusal of plot output: a piece on the page that the last
// intersection check recorded, or any shape crossing the page border.
bool mayCut(CSVGDocument &document)
{
    CSVGElement *root = document.rootElement();
    if (!root)
        return false;
    CSVGRect page;
    page.fromQRectF(document.pageRect());
    for (CSVGElement *child : root->children()) {
        CSVGElementShape *shape = child->toShape();
        if (!shape || !child->isShape())
            continue;
        const bool onPage = page.contains(shape->bounds());
        const bool offending = (onPage && document.intersectingIds().contains(child->getId()))
            || CSVGUtils::crossesPageBorder(shape->transformedPath().boundingRect(), document.pageRect());
        if (offending) {
            WarningPrompter::current().warning(QStringLiteral("Warning"), QStringLiteral("Some pieces has intersected!"));
            return false;
        }
    }
    return true;
}

bool lessByPosition(CSVGElement *a, CSVGElement *b)
{
    CSVGElementShape *sa = a->toShape();
    CSVGElementShape *sb = b->toShape();
    if (!sa || !sb)
        return false;
    const CSVGRect ra = sa->bounds();
    const CSVGRect rb = sb->bounds();
    if (std::fabs(ra.x - rb.x) < 0.001)
        return ra.y < rb.y;
    return ra.x < rb.x;
}

void setChildOrder(CSVGElement *parent, const std::vector<CSVGElement *> &order)
{
    for (CSVGElement *c : order)
        parent->detachChild(c);
    for (CSVGElement *c : order)
        parent->addChild(c, false, false);
    parent->updateMatrix(parent->parent(), false);
}

std::vector<CSVGElement *> cuttingOrder(const std::vector<CSVGElement *> &elements, double segmentLength)
{
    PieceRecordSet set;
    set.factor = 0.5;
    set.stripWidth = segmentLength;
    for (CSVGElement *e : elements) {
        CSVGElementShape *shape = e ? e->toShape() : nullptr;
        if (!shape || !e->isShape())
            continue;
        PieceRecord r;
        r.element = e;
        r.outline = CSVGElementShape::largestPolygon(shape->transformedPath());
        r.bounds = r.outline.boundingRect();
        set.records.append(r);
    }
    return orderPiecesForCutting(set);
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

void addPolyline(CSVGDocument &doc, const QPolygonF &polyline)
{
    CSVGElement *root = doc.rootElement();
    CSVGElement *e = doc.createElement(QStringLiteral("polyline"));
    e->setAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"), false);
    e->setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("fill"), QStringLiteral("#FFFFFF"), false);
    e->setAttribute(QStringLiteral("fill-opacity"), QStringLiteral("1.0"), false);
    root->appendChild(e, true);
    CSVGElementPolyline::PointList points;
    for (const QPointF &p : polyline)
        points.append(CSVGPoint(p.x(), p.y()));
    e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    e->setAttribute(QStringLiteral("transform"), CSVGMatrix().toString(), true);
    e->updateMatrix(root, false);
}

// The copy's content replaced by the polylines of frames first to last.
void cutIntoFrames(CSVGDocument &doc, int frameWidth, double overlap, int first, int last)
{
    CSVGElement *root = doc.rootElement();
    const QRectF window = CSVGUtils::firstCutWindow(frameWidth);
    std::vector<QPolygonF> polylines;
    while (root->childCount() > 0) {
        CSVGElement *child = root->childAt(0);
        if (CSVGElementShape *shape = child->isShape() ? child->toShape() : nullptr) {
            const auto windows = CSVGUtils::clipIntoWindows(
                CSVGUtils::flattenPath(shape->transformedPath(), QTransform()), window, overlap);
            for (const QVector<QPolygonF> &entry : windows)
                polylines.insert(polylines.end(), entry.begin(), entry.end());
        }
        root->deleteChild(child);
    }
    const double x0 = double(frameWidth) * first;
    const double x1 = double(frameWidth) * (double(last) + 1.0);
    for (const QPolygonF &p : polylines) {
        const QRectF b = p.boundingRect();
        if (b.right() > x0 && b.left() < x1)
            addPolyline(doc, p);
    }
}

} // namespace

QString CSVGDocument::exportSvgText(int frameWidth, double frameOverlap, int firstFrame, int lastFrame, bool plotEnd)
{
    if (!mayCut(*this))
        return QString();
    CSVGRect clip;
    clip.fromQRectF(m_pageRect);
    clip = clip.transformed(m_pageMatrix);

    const QString text = serialize();
    CSVGDocument copy;
    copy.loadFromText(text, false);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return declaration();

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
    const std::vector<CSVGElement *> order = cuttingOrder(top, segmentLength);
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
        std::vector<CSVGElement *> inner = cuttingOrder(kids, segmentLength);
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
            cutIntoFrames(copy, frameWidth, frameOverlap, firstFrame, lastFrame);
    }

    QString result = declaration();
    root->writeXml(result, 0, CSVGRect());
    return result;
}
