/*
 * Builds path elements from polygons in document coordinates and puts them under parents that have
 * matrices of their own. The inverse matrix is the common step: toLocal maps points with it, while
 * placeUnder and rebuildGroup turn it into a "transform" that cancels the parent's. A matrix
 * without a usable inverse is refused before the tree is touched.
 */
#include "NodeToolSupport.h"

#include "svg/EditSession.h"

#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <QColor>
#include <QLineF>

#include <cmath>

namespace NodeTools {

bool inverse(const CSVGMatrix &m, CSVGMatrix &out)
{
    const double det = m.a * m.d - m.b * m.c;
    // The determinant is tested too, since finite entries can overflow it: a = d = 1e200 gives
    // infinity.
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f, det}) {
        if (!std::isfinite(v))
            return false;
    }
    // Finite but nearly flat matrices stop here: a scale of 1e-7 both ways has determinant 1e-14.
    if (std::fabs(det) < 1e-12)
        return false;
    out = m;
    out.invert();
    return true;
}

bool compensatingTransform(CSVGElement *parent, QString &text)
{
    CSVGMatrix inv;
    if (!parent || !inverse(parent->matrix(), inv))
        return false;
    text = inv.toString();
    return true;
}

QPointF toLocal(CSVGElement *element, const QPointF &point)
{
    CSVGMatrix inv;
    // The caller gets no sign of a failure: the point comes back in scene coordinates.
    if (!element || !inverse(element->matrix(), inv))
        return point;
    const CSVGPoint q = inv.map(CSVGPoint(point.x(), point.y()));
    return QPointF(q.x, q.y);
}

namespace {

void appendPolygonData(QString &d, const QPolygonF &points, bool close)
{
    // Two points (0,0) and (10,0), closed, give "M0.0000 0.0000 L10.0000 0.0000 Z "; styledPath
    // trims the last space.
    for (int i = 0; i < points.size(); ++i)
        d += QStringLiteral("%1%2 %3 ").arg(i ? QLatin1Char('L') : QLatin1Char('M'))
                 .arg(points[i].x(), 0, 'f', 4)
                 .arg(points[i].y(), 0, 'f', 4);
    if (close)
        d += QStringLiteral("Z ");
}

CSVGElement *styledPath(CSVGDocument *document, const QString &d, CSVGElement *source)
{
    CSVGElement *path = document->createElement(QStringLiteral("path"));
    path->setAttribute(QStringLiteral("stroke"), document->defaultStroke(), true);
    path->setAttribute(QStringLiteral("stroke-width"), document->defaultStrokeWidth(), true);
    if (!document->defaultStrokeDashArray().isEmpty())
        path->setAttribute(QStringLiteral("stroke-dasharray"), document->defaultStrokeDashArray(), true);
    path->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), true);
    path->setAttribute(QStringLiteral("fill"), document->defaultFill(), true);
    path->setAttribute(QStringLiteral("fill-opacity"), document->defaultFillOpacity(), true);
    if (source && source->hasAttribute(QStringLiteral("position_id")))
        path->setAttribute(QStringLiteral("position_id"), source->getAttribute(QStringLiteral("position_id")), true);
    path->setAttribute(QStringLiteral("d"), d.trimmed(), true);
    return path;
}

} // namespace

CSVGElement *polygonPath(CSVGDocument *document, const QPolygonF &points, bool close, CSVGElement *source)
{
    QString d;
    appendPolygonData(d, points, close);
    return styledPath(document, d, source);
}

CSVGElement *polygonsPath(CSVGDocument *document, const QList<QPolygonF> &polygons, CSVGElement *source)
{
    QString d;
    for (QPolygonF poly : polygons) {
        // A, B, C, A is written as A, B, C and "Z", so the corner at A isn't doubled. Two equal
        // points stay an open line.
        const bool closed = poly.size() > 2 && poly.first() == poly.last();
        if (closed)
            poly.removeLast();
        appendPolygonData(d, poly, closed);
    }
    return styledPath(document, d, source);
}

bool placeUnder(CSVGElement *element, CSVGElement *parent)
{
    QString text;
    if (!compensatingTransform(parent, text))
        return false;
    // Under an identity matrix nothing is written, and a "transform" the element already has
    // stays.
    if (!parent->matrix().isIdentity())
        element->setAttribute(QStringLiteral("transform"), text, true);
    return true;
}

// The new group takes the old one's matrix, so clones of kept stay in place with their own
// attributes. The elements in added are inserted themselves, not copied, and must not have another
// parent. The old group is only read here.
CSVGElement *rebuildGroup(CSVGDocument *document, CActionComposite *composite, CSVGElement *group,
                          const QList<CSVGElement *> &kept, const QList<CSVGElement *> &added)
{
    CSVGMatrix groupMatrix = group->matrix();
    QString compensation;
    if (!compensatingTransform(group, compensation))
        return nullptr;
    CSVGElement *root = document->rootElement();
    CSVGElement *rebuilt = document->createElement(QStringLiteral("g"));
    rebuilt->setAttribute(QStringLiteral("transform"), groupMatrix.toString(), true);
    root->addChild(rebuilt, true, true);
    // Parent first: the children's matrices below are worked out from this one.
    rebuilt->updateMatrix(root, false);
    for (CSVGElement *e : kept) {
        CSVGElement *copy = e->cloneByAttributes(true);
        rebuilt->addChild(copy, true, true);
        copy->updateMatrix(rebuilt, false);
        composite->add(new CActionAdd(document, rebuilt, copy));
    }
    for (CSVGElement *e : added) {
        // Replaces any "transform" e had. With a group moved by (10,0) this one moves by (-10,0),
        // and the two cancel.
        e->setAttribute(QStringLiteral("transform"), compensation, true);
        rebuilt->addChild(e, true, true);
        e->updateMatrix(rebuilt, false);
        composite->add(new CActionAdd(document, rebuilt, e));
    }
    // Only now are all children in, so the group's path covers them.
    if (CSVGElementShape *shape = rebuilt->toShape())
        shape->buildPath();
    composite->add(new CActionAdd(document, root, rebuilt));
    document->selectElement(rebuilt, QColor(Qt::green));
    return rebuilt;
}

bool isUsableLine(const EditSession &session, const QPointF &a, const QPointF &b)
{
    // The last test matters when the tolerance is zero: two equal points would pass the one before
    // it.
    const double length = QLineF(a, b).length();
    return std::isfinite(length) && length >= session.snapTolerance() && length > 0.0;
}

} // namespace NodeTools
