/*
 * Translates between SVG elements and outline records. On the way in, a shape's path is mapped
 * through its matrix and split at each move-to into records of uniform orientation. On the way
 * out, records are sorted, filtered by area and nested; a tree without children becomes a plain
 * path, and one with children a group in the root. The position_id travels from the record to the
 * elements built from it.
 */
#include "CSVGShapeUtils.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolygonClipping.h"

#include <algorithm>

namespace CSVGUtils {

namespace {

const QString kPositionId = QStringLiteral("position_id");

// QPainterPath counts a lone move-to as empty, so consecutive move-tos leave no records behind.
void closeSubpath(CSVGElement *element, const QPainterPath &subpath, QVector<OutlineRecord> &records)
{
    if (subpath.isEmpty())
        return;
    const QPolygonF polygon = flattenPath(subpath, QTransform()).value(0);
    if (polygon.isEmpty())
        return;
    OutlineRecord r;
    r.element = element;
    r.closed = polygon.first() == polygon.last();
    // A sub-path of signed area -100 is reversed to count as +100. CSVGShapeBoolean::addShapePaths
    // relies on this: it derives orientation from the nesting level alone, whichever way the shape
    // was drawn.
    r.path = signedArea(polygon) < 0.0 ? subpath.toReversed() : subpath;
    records.append(r);
}

double nestingMinArea()
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QStringLiteral("NestingMinArea")).toDouble(&ok);
    // A missing or non-numeric setting falls back to 0.01; a setting of 0 is a valid number and is
    // kept.
    return ok ? v : 0.01;
}

} // namespace

QVector<OutlineRecord> elementOutlines(CSVGElement *element)
{
    QVector<OutlineRecord> records;
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape)
        return records;
    const QPainterPath path = CSVGElementShape::toTransform(shape->matrix()).map(shape->path());
    QPainterPath current;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            closeSubpath(element, current, records);
            current = QPainterPath(QPointF(e.x, e.y));
        } else if (e.isLineTo()) {
            current.lineTo(e.x, e.y);
        } else if (e.isCurveTo()) {
            if (i + 2 >= n)
                break; // a curve without its data points ends the walk
            // QPainterPath stores a cubic as three elements: the curve-to holds the first control
            // point, and the next two hold the second control point and the end. Skipping two more
            // keeps the data points from being visited as elements of their own.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            current.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
        }
    }
    // No move-to follows the last sub-path, so it is recorded here; after a broken-off curve this
    // keeps what was collected before it.
    closeSubpath(element, current, records);
    return records;
}

void subtreeOutlines(CSVGElement *element, QVector<OutlineRecord> &records)
{
    if (!element)
        return;
    // Containers that are not shapes themselves still hold shapes.
    if (element->isShape() && element->tagName() != QLatin1String("text"))
        records += elementOutlines(element);
    for (CSVGElement *child : element->children())
        subtreeOutlines(child, records);
}

CSVGElement *createPathElement(CSVGDocument *document, const QPainterPath &path)
{
    auto *element = dynamic_cast<CSVGElementPath *>(document->createElement(QStringLiteral("path")));
    if (!element)
        return nullptr;
    // The document's current stroke, as every shape drawn now takes it.
    element->setAttribute(QStringLiteral("stroke"), document->defaultStroke(), true);
    element->setAttribute(QStringLiteral("stroke-width"), document->defaultStrokeWidth(), true);
    element->setAttribute(QStringLiteral("stroke-dasharray"), document->defaultStrokeDashArray(), true);
    element->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), true);
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            element->appendMoveto(e.x, e.y);
        } else if (e.isLineTo()) {
            element->appendLineto(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            element->appendCurvetoCubic(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
    }
    // The points (0, 0), (10, 0), (0, 10), (0, 0) give a move-to, three line-tos and a close-path.
    // The count is tested first because an empty path has no start or end to compare.
    if (n > 0 && path.pointAtPercent(0.0) == path.pointAtPercent(1.0))
        element->appendClosePath();
    element->setAttribute(QStringLiteral("d"), element->pathDataText(), true);
    element->updateMatrix(nullptr, false);
    return element;
}

QString recordPositionId(const OutlineRecord &record)
{
    return record.element ? record.element->getAttribute(kPositionId) : record.positionId;
}

namespace {

// Matches A, B, A, such as (0, 0), (5, 0), (0, 0): a line retraced to its start, which encloses
// nothing.
bool isDegenerateBackAndForth(const QPainterPath &path)
{
    return path.elementCount() == 3 && QPointF(path.elementAt(2)) == QPointF(path.elementAt(0));
}

// Children go in before their parent and all levels land flat in one group: an outline with a hole
// that holds an island yields island, hole, outline.
void fillGroup(CSVGDocument *document, CSVGElement *group, const OutlineRecord &record)
{
    for (const OutlineRecord &child : record.children)
        fillGroup(document, group, child);
    if (CSVGElement *path = createPathElement(document, record.path)) {
        path->setAttribute(kPositionId, recordPositionId(record), true);
        group->addChild(path, false, true);
    }
}

} // namespace

CSVGElement *groupWithHoles(CSVGDocument *document, const OutlineRecord &record)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return record.element;
    CSVGElement *group = document->createElement(QStringLiteral("g"));
    group->setAttribute(kPositionId, recordPositionId(record), true);
    root->addChild(group, false, true);
    fillGroup(document, group, record);
    // The matrix is updated and the path built only after filling, when the group has its
    // children.
    group->updateMatrix(root, false);
    if (CSVGElementShape *shape = group->toShape())
        shape->buildPath();
    return group;
}

QList<CSVGElement *> outlinesToElements(CSVGDocument *document, QVector<OutlineRecord> records)
{
    QList<CSVGElement *> result;
    CSVGElement *root = document->rootElement();
    sortOutlinesByArea(records);
    const double minArea = nestingMinArea();
    // Only records whose element sits directly under the root are filtered; those of nested or
    // parentless elements stay, however small. With a limit of 0.01, an area of 0.005 goes and
    // 0.01 stays. Filtering precedes nesting, so when an outline's only hole is dropped, it
    // becomes a plain path instead of a group.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const OutlineRecord &r) {
                                     return r.element && root && r.element->parent() == root && r.area < minArea;
                                 }),
                  records.end());
    for (const OutlineRecord &tree : nestOutlines(records)) {
        if (!tree.children.isEmpty()) {
            if (CSVGElement *g = groupWithHoles(document, tree))
                result.append(g);
        } else if (!isDegenerateBackAndForth(tree.path)) {
            if (CSVGElement *path = createPathElement(document, tree.path)) {
                path->setAttribute(kPositionId, recordPositionId(tree), true);
                result.append(path);
            }
        }
    }
    return result;
}

// A shape that has children is not listed itself, only the leaves below it; a childless element
// that is no shape adds nothing.
QList<CSVGElement *> collectShapes(CSVGElement *element)
{
    QList<CSVGElement *> list;
    if (!element)
        return list;
    if (element->childCount() == 0) {
        if (element->isShape())
            list.append(element);
        return list;
    }
    for (CSVGElement *child : element->children())
        list += collectShapes(child);
    return list;
}

QString replaceAll(QString text, QString search, QString replacement)
{
    if (search.isEmpty() || replacement.contains(search))
        return text;
    // Each search restarts at the beginning, so matches formed by a replacement are replaced too:
    // with "aa" to "a", "aaaa" shrinks to "aaa", "aa" and finally "a".
    for (int at = text.indexOf(search); at >= 0; at = text.indexOf(search))
        text.replace(at, search.size(), replacement);
    return text;
}

} // namespace CSVGUtils
