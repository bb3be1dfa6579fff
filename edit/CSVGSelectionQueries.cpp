/*
 * Answers what is selected and what lies at a point or in a band, and computes constrained points
 * and regular polygons. A point lookup starts from the document's shape index and searches each
 * candidate's subtree, while a band lookup scans the root's children. Both walk children from last
 * to first, since later ones are painted on top.
 */
#include "CSVGSelectionQueries.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/Angles.h"
#include "svg/EditSession.h"

#include <QLineF>
#include <QPainterPath>

#include <cmath>

CSVGElement *CSVGSelectionQueries::singleSelection(CSVGDocument *document, bool preferPicked)
{
    const QList<CSVGElement *> selected = document->selectedElements();
    if (selected.size() != 1)
        return nullptr;
    if (preferPicked && document->selection().picked())
        return document->selection().picked();
    return selected.first();
}

CSVGElement *CSVGSelectionQueries::firstSelected(CSVGDocument *document)
{
    const QList<CSVGElement *> selected = document->selectedElements();
    return selected.isEmpty() ? nullptr : selected.first();
}

QVector<CSVGElement *> CSVGSelectionQueries::shapesCrossingRect(CSVGDocument *document, const CSVGRect &rect)
{
    QVector<CSVGElement *> found;
    CSVGElement *root = document->rootElement();
    if (!root)
        return found;
    // A band dragged up and left has negative sizes: (100, 100) with -40 by -30 becomes (60, 70)
    // with 40 by 30.
    const QRectF band = QRectF(rect.x, rect.y, rect.width, rect.height).normalized();
    QPainterPath bandPath;
    bandPath.addRect(band);
    const QVector<CSVGElement *> &children = root->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        CSVGElementShape *shape = children.at(i)->isShape() ? children.at(i)->toShape() : nullptr;
        if (!shape)
            continue;
        // Bounds first: a path can only meet the band where its bounds do.
        const CSVGRect b = shape->bounds();
        const QRectF bounds(b.x, b.y, b.width, b.height);
        // The margin gives flat shapes some area: QRectF::intersects is false for a rectangle
        // without height, such as the bounds of a horizontal line.
        if (!bounds.normalized().adjusted(-1e-9, -1e-9, 1e-9, 1e-9).intersects(band))
            continue;
        const QPainterPath outline = shape->transformedPath();
        // Without the second test, a band drawn inside a large background shape would pick up that
        // shape too.
        if (outline.intersects(bandPath) && !outline.contains(bandPath))
            found.append(children.at(i));
    }
    return found;
}

ElementMark CSVGSelectionQueries::handleAt(CSVGDocument *document, EditSession &session, const QPointF &point)
{
    ElementMark mark;
    mark = document->selection().highlights().handleAt(CSVGPoint(point.x(), point.y()), session.snapTolerance());
    return mark;
}

QPointF CSVGSelectionQueries::constrainToAxis(const QPointF &a, const QPointF &p)
{
    QPointF q = p;
    const double dx = p.x() - a.x();
    // Keeps the division defined for a vertical move; the slope then becomes huge and the vertical
    // branch is taken.
    const double d = std::fabs(dx) < 1e-9 ? 1e-9 : dx;
    const double k = (p.y() - a.y()) / d;
    // Slopes of 0.84 to 1.2 in size snap to the diagonal, flatter ones to the horizontal and
    // steeper ones to the vertical. From (0, 0), (10, 3) becomes (10, 0), (10, 9) becomes (10, 10)
    // and (3, 10) becomes (0, 10).
    if (k >= 0) {
        if (k < 0.84)
            q.setY(a.y());
        else if (k <= 1.2)
            q.setY(a.y() + dx);
        else
            q.setX(a.x());
    } else {
        if (k < -1.2)
            q.setX(a.x());
        else if (k <= -0.84)
            q.setY(a.y() - dx);
        else
            q.setY(a.y());
    }
    return q;
}

QPoint CSVGSelectionQueries::mapToDocument(CSVGDocument *, EditSession &session, int x, int y)
{
    CSVGMatrix inverse = session.viewMatrix();
    inverse.invert();
    const CSVGPoint p = inverse.map(CSVGPoint(x, y));
    // Truncates toward zero, so -0.5 and 0.5 both map to 0.
    return QPoint(int(p.x), int(p.y));
}

namespace {

// ok tells a missing or non-shape selection from a shape of zero size; the callers turn the former
// into an empty string. Only the first selected element counts.
CSVGRect firstSelectedBounds(CSVGDocument *document, bool *ok)
{
    CSVGElement *first = CSVGSelectionQueries::firstSelected(document);
    *ok = first && first->isShape();
    return *ok ? first->toShape()->bounds() : CSVGRect();
}

} // namespace

QString CSVGSelectionQueries::selectionWidthText(CSVGDocument *document)
{
    bool ok = false;
    const CSVGRect b = firstSelectedBounds(document, &ok);
    return ok ? CSVGContext::numberToText(b.width) : QString();
}

QString CSVGSelectionQueries::selectionHeightText(CSVGDocument *document)
{
    bool ok = false;
    const CSVGRect b = firstSelectedBounds(document, &ok);
    return ok ? CSVGContext::numberToText(b.height) : QString();
}

QString CSVGSelectionQueries::filePath(CSVGDocument *, EditSession &session)
{
    return session.toolState().filePath;
}

void CSVGSelectionQueries::setFileFolder(CSVGDocument *, EditSession &session, const QString &folder)
{
    session.toolState().fileFolder = folder;
}

CSVGElement *CSVGSelectionQueries::hitTestTree(CSVGElement *element, int x, int y)
{
    CSVGElementShape *shape = element->isShape() ? element->toShape() : nullptr;
    if (!shape)
        return nullptr;
    QString groupId, elementId;
    // The element is tried before its children, so a group that is hit is returned itself, not the
    // member under the point. A lock skips this element alone: its children are still searched.
    if (!element->isLocked() && shape->bounds().contains(CSVGPoint(x, y)) &&
        shape->hitTestOutline(x, y, groupId, elementId))
        return element;
    const QVector<CSVGElement *> &children = element->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        if (CSVGElement *hit = hitTestTree(children.at(i), x, y))
            return hit;
    }
    return nullptr;
}

CSVGElement *CSVGSelectionQueries::elementAt(CSVGDocument *document, int x, int y)
{
    // The document's shape index lists the shapes over each square; the canvas keeps it up to date.
    const DocumentShapeIndex::Cell *cell = document->shapeIndex().cellAt(x, y);
    if (!cell)
        return nullptr;
    for (CSVGElement *e : cell->entries) {
        if (CSVGElement *hit = hitTestTree(e, x, y))
            return hit;
    }
    return nullptr;
}

bool CSVGSelectionQueries::isNodeTool(CSVGDocument *document)
{
    // These are raw tool numbers, so renumbering the tools means changing this list as well.
    const int t = document->currentTool();
    return t == 1 || t == 5 || t == 6 || t == 9 || t == 27 || t == 31;
}

QList<QPointF> CSVGSelectionQueries::regularPolygonFromEdge(const QList<QPointF> &points)
{
    const int n = points.size();
    if (n < 3)
        return points;
    const QPointF p1 = points.at(0), p2 = points.at(1), p3 = points.at(2);
    const double s = QLineF(p1, p2).length();
    // h is half the interior angle in whole degrees, and r the distance from the edge to the
    // centre. For n = 4 and the edge (0, 0) to (10, 0), h is 45, r is 5 and the candidates are (5,
    // 5) and (5, -5).
    const int h = (90 * n - 180) / n;
    const double r = s * 0.5 * std::tan(h * kModelPi / 180.0);
    const QPointF m = (p1 + p2) / 2.0;
    const double len = QLineF(m, p1).length();
    // Two equal first points give the edge no direction, and dividing by len would fail.
    if (len <= 0.0)
        return points;
    const QPointF u = (p1 - m) / len;
    const QPointF normal(u.y(), -u.x());
    const QPointF c1 = m + r * normal;
    const QPointF c2 = m - r * normal;
    // The third point only picks the side: (10, 10) gives the centre (5, 5). On a tie c1 wins.
    const QPointF centre = QLineF(c1, p3).length() <= QLineF(c2, p3).length() ? c1 : c2;
    return regularPolygonVertices(centre, p1, n);
}

QList<QPointF> CSVGSelectionQueries::regularPolygonVertices(const QPointF &c, const QPointF &p, int n)
{
    QList<QPointF> result;
    if (n <= 0)
        return result;
    const double radius = QLineF(c, p).length();
    const double alpha = std::atan2(p.y() - c.y(), p.x() - c.x());
    const double step = 6.2831853 / n;
    // p itself is stored, not recomputed, so the first vertex carries no rounding error. With c =
    // (0, 0), p = (10, 0) and n = 4, about (0, 10), (-10, 0) and (0, -10) follow.
    result.append(p);
    for (int k = 1; k < n; ++k)
        result.append(c + radius * QPointF(std::cos(alpha + k * step), std::sin(alpha + k * step)));
    return result;
}
