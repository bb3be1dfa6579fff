/*
 * Replaces each selected piece by a path along its offset outline. For each selected element
 * offsetSelection takes the largest leaf shape, offsets it, keeps the largest resulting polygon,
 * turns that into a path and swaps it in, while one composite gathers the actions. The tree is
 * changed during the loop, and the composite is pushed afterwards only if something was replaced.
 * The helpers are public because other commands build and swap paths the same way.
 */
#include "CSVGOffsetting.h"

#include "CSVGShapeUtils.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGElementShape.h"

#include <cmath>

namespace {

const QString kPositionId = QStringLiteral("position_id");

double boxArea(const QRectF &r)
{
    return r.width() * r.height();
}

// The finite test is needed besides the zero test, because a NaN determinant also compares unequal
// to 0. A scale of 2 gives 4 and passes; a scale of 1 by 0 gives 0 and fails.
bool isInvertible(const CSVGMatrix &m)
{
    const double det = m.a * m.d - m.b * m.c;
    return det != 0.0 && std::isfinite(det) && std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

CSVGElementShape *CSVGOffsetting::largestShape(CSVGElement *element)
{
    if (!element)
        return nullptr;
    CSVGElementShape *best = nullptr;
    double bestArea = 0.0;
    for (CSVGElement *e : CSVGUtils::collectShapes(element)) {
        CSVGElementShape *shape = e->toShape();
        if (!shape)
            continue;
        const CSVGRect b = shape->localBounds();
        const double area = b.width * b.height;
        // The first shape is taken whatever its area, so a straight line with a box area of 0 can
        // still be chosen. With areas 0, 12 and 12 the second shape wins.
        if (!best || area > bestArea) {
            best = shape;
            bestArea = area;
        }
    }
    return best ? best : element->toShape();
}

QPolygonF CSVGOffsetting::largestPolygon(const QList<QPolygonF> &polygons)
{
    QPolygonF best;
    // Starting below 0 lets a polygon with a flat box be chosen; only an empty list gives an empty
    // result.
    double bestArea = -1.0;
    for (const QPolygonF &p : polygons) {
        const double area = boxArea(p.boundingRect());
        if (area > bestArea) {
            bestArea = area;
            best = p;
        }
    }
    return best;
}

CSVGElement *CSVGOffsetting::polygonPath(CSVGDocument *document, const QPolygonF &polygon, const QString &positionId)
{
    auto *path = dynamic_cast<CSVGElementPath *>(document->createElement(QStringLiteral("path")));
    if (!path)
        return nullptr;
    path->setAttribute(QStringLiteral("stroke"), document->defaultStroke(), true);
    path->setAttribute(QStringLiteral("stroke-width"), document->defaultStrokeWidth(), true);
    path->setAttribute(QStringLiteral("stroke-dasharray"), document->defaultStrokeDashArray(), true);
    path->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), true);
    path->setAttribute(QStringLiteral("fill"), document->defaultFill(), true);
    path->setAttribute(QStringLiteral("fill-opacity"), document->defaultFillOpacity(), true);
    path->setAttribute(kPositionId, positionId, true);
    for (int i = 0; i < polygon.size(); ++i) {
        if (i == 0)
            path->appendMoveto(polygon.at(i).x(), polygon.at(i).y());
        else
            path->appendLineto(polygon.at(i).x(), polygon.at(i).y());
    }
    // The "d" text is produced from the commands just appended, so the attribute and the path data
    // agree.
    path->setAttribute(QStringLiteral("d"), path->pathDataText(), true);
    return path;
}

bool CSVGOffsetting::replaceShape(CSVGDocument *document, CActionComposite *composite, CSVGElement *shape,
                                  CSVGElement *path, bool identityTransform)
{
    // The checks that can fail come before the tree or the composite is touched. After false the
    // path still belongs to the caller, who must delete it; a null path is accepted and also gives
    // false.
    CSVGElement *parent = shape ? shape->parent() : nullptr;
    if (!parent || !path)
        return false;
    if (parent->tagName() == QLatin1String("g")) {
        // The points are in document coordinates: undo the group's matrix.
        CSVGMatrix inverse = parent->matrix();
        if (!isInvertible(inverse))
            return false;
        inverse.invert();
        // For a group moved by (10,0), the document point (15,5) stays as it is in "d" and the
        // path gets a shift of (-10,0); the group's matrix then brings it back to (15,5).
        path->setAttribute(QStringLiteral("transform"), inverse.toString(), true);
    } else if (identityTransform) {
        path->setAttribute(QStringLiteral("transform"), CSVGMatrix().toString(), true);
    }
    // As the last child the path is painted over its siblings, even where shape lay beneath them.
    parent->appendChild(path, true);
    path->updateMatrix(parent, false);
    composite->add(new CActionAdd(document, parent, path));
    composite->add(new CActionDel(document, shape));
    shape->removeFromParent(true);
    return true;
}

bool CSVGOffsetting::pushUnlessEmpty(CSVGDocument *document, CActionComposite *composite)
{
    if (composite->actions().empty()) {
        // The composite is gone when this returns false, so the caller must not use it again.
        delete composite;
        return false;
    }
    document->history().push(composite);
    return true;
}

void CSVGOffsetting::offsetSelection(CSVGDocument *document, double delta, double roundPrecision, int jointype,
                                     int endtype)
{
    // A list of its own, since shapes are taken out of the tree while it is walked. The range
    // checks below also guard the casts to Clipper's enums.
    const QList<CSVGElement *> selection = document->selectedElements();
    // An offset of 0 would only flatten the pieces and drop their holes.
    if (selection.isEmpty() || delta == 0.0 || !std::isfinite(delta) || !std::isfinite(roundPrecision) ||
        jointype < ClipperLib::jtSquare || jointype > ClipperLib::jtMiter || endtype < ClipperLib::etClosedPolygon ||
        endtype > ClipperLib::etOpenRound)
        return;
    auto *composite = new CActionComposite(document);
    for (CSVGElement *element : selection) {
        // Of a selected group only this one leaf is replaced; its other members stay.
        CSVGElementShape *shape = largestShape(element);
        if (!shape || !shape->parent())
            continue;
        const QPolygonF polygon = largestPolygon(shape->offsetOutline(
            delta, roundPrecision, static_cast<ClipperLib::JoinType>(jointype), static_cast<ClipperLib::EndType>(endtype)));
        // An offset can leave nothing, for instance when a shape is shrunk by more than half its
        // width; the piece is then kept.
        if (polygon.isEmpty())
            continue;
        CSVGElement *path = polygonPath(document, polygon, shape->getAttribute(kPositionId));
        if (!replaceShape(document, composite, shape, path, false))
            delete path;
    }
    if (!pushUnlessEmpty(document, composite))
        return;
    document->emitChanged();
    document->setSceneDirty(true, false);
    document->clearSelection();
    document->rebuildHighlights();
}
