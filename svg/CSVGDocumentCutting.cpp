#include "CSVGCuttingRecords.h"
#include "CSVGDocument.h"
#include "CSVGElementPolyline.h"
#include "CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/IntersectionSearch.h"
#include "geometry/PolylineClip.h"
#include "geometry/WarningPrompter.h"

CuttingRecordSet buildPieceRecords(const std::vector<CSVGElement *> &shapes, double factor, double stripWidth)
{
    CuttingRecordSet set;
    set.factor = factor;
    set.stripWidth = stripWidth;
    for (CSVGElement *e : shapes) {
        CSVGElementShape *shape = e ? e->toShape() : nullptr;
        if (!shape || !e->isShape())
            continue;
        CuttingRecord r;
        r.element = e;
        r.outline = CSVGElementShape::largestPolygon(shape->transformedPath());
        r.bounds = r.outline.boundingRect();
        set.records.append(r);
    }
    return set;
}

std::vector<QVector<QPolygonF>> segmentOutlines(CSVGElement *element, const QRectF &window, double overlap)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape || !element->isShape())
        return {};
    const QList<QPolygonF> polygons = CSVGUtils::flattenPath(shape->transformedPath(), QTransform());
    if (polygons.isEmpty())
        return {};
    return CSVGUtils::clipIntoWindows(polygons, window, overlap);
}

bool CSVGDocument::warnPiecesIntersect(CSVGDocument *document)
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
        const bool offending = (page.contains(shape->bounds()) && document->intersectingIds().contains(child->getId()))
            || CSVGUtils::crossesPageBorder(shape->transformedPath().boundingRect(), document->pageRect());
        if (offending) {
            WarningPrompter::current().warning(QStringLiteral("Warning"), QStringLiteral("Some pieces has intersected!"));
            return false;
        }
    }
    return true;
}

CSVGElement *CSVGDocument::addCutPolyline(const QPolygonF &polyline, const CSVGDocument *defaults)
{
    CSVGElement *root = rootElement();
    CSVGElement *e = createElement(QStringLiteral("polyline"));
    if (!root || !e)
        return nullptr;
    if (!defaults)
        defaults = this;
    e->setAttribute(QStringLiteral("stroke"), defaults->defaultStroke(), false);
    e->setAttribute(QStringLiteral("stroke-width"), defaults->defaultStrokeWidth(), false);
    e->setAttribute(QStringLiteral("stroke-dasharray"), defaults->defaultStrokeDashArray(), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("fill"), defaults->defaultFill(), false);
    e->setAttribute(QStringLiteral("fill-opacity"), defaults->defaultFillOpacity(), false);
    root->appendChild(e, true);
    CSVGElementPolyline::PointList points;
    points.reserve(polyline.size());
    for (const QPointF &p : polyline)
        points.append(CSVGPoint(p.x(), p.y()));
    e->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    e->setAttribute(QStringLiteral("transform"), CSVGMatrix().toString(), true);
    e->updateMatrix(root, false);
    return e;
}

void CSVGDocument::buildCutPolylines(CSVGDocument *document, const QRectF &window, double overlap, int first, int last)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return;
    std::vector<QVector<QPolygonF>> windows;
    while (root->childCount() > 0) {
        CSVGElement *child = root->childAt(0);
        // Each child gives its own window list, appended after the others.
        const auto own = segmentOutlines(child, window, overlap);
        windows.insert(windows.end(), own.begin(), own.end());
        root->deleteChild(child);
    }
    if (windows.empty())
        return;
    const double x0 = window.width() * first;
    const double x1 = window.width() * (last + 1);
    for (const QVector<QPolygonF> &entry : windows)
        for (const QPolygonF &p : entry) {
            const QRectF b = p.boundingRect();
            if (b.right() > x0 && b.left() < x1)
                document->addCutPolyline(p);
        }
}
