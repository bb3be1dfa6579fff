/*
 * Takes the first selected shape apart and puts the resulting pieces in its place.
 * splitShapesByLine leaves the geometry to CSVGShapeBoolean and records the pieces it returns.
 * cutCurves walks the outline's vertices itself, drops the marked ones and makes an open path of
 * each remaining stretch. Both work out the pieces before they touch the history, so a cut without
 * result leaves the drawing alone, and both deselect the old shape before removing it.
 */
#include "CSVGOutlineCutting.h"

#include "CSVGPointQueries.h"
#include "CSVGSelectionQueries.h"
#include "CSVGShapeBoolean.h"
#include "CSVGTools.h"
#include "NodeToolSupport.h"
#include "OutlinePolygon.h"
#include "geometry/WarningPrompter.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>

namespace {

// The last marked child wins, so when several members of a group hold marks only one of them is
// cut. Null when no child is marked.
CSVGElement *lastMarkedMember(CSVGElement *group)
{
    CSVGElement *target = nullptr;
    for (CSVGElement *child : group->children()) {
        if (child->toShape() && !child->toShape()->markedVertices().isEmpty())
            target = child;
    }
    return target;
}

} // namespace

void CSVGOutlineCutting::splitShapesByLine(CSVGDocument *document, EditSession &session, const QLineF &line)
{
    CSVGElement *shape = CSVGSelectionQueries::firstSelected(document);
    if (!shape || !shape->isShape() || !document->rootElement())
        return;
    // A line shorter than the pick tolerance has no direction to cut along.
    if (!NodeTools::isUsableLine(session, line.p1(), line.p2()))
        return;
    QPainterPath cutter(line.p1());
    cutter.lineTo(line.p2());
    CSVGShapeBoolean clipper(document);
    const QList<CSVGElement *> pieces = clipper.subtract(shape, cutter, true);
    if (pieces.isEmpty())
        return;
    auto *composite = new CActionComposite(document);
    // The composite is pushed while still empty and filled afterwards; the history keeps the same
    // object, so the actions added below belong to this undo step.
    document->history().push(composite);
    for (CSVGElement *piece : pieces)
        composite->add(new CActionAdd(document, document->rootElement(), piece));
    document->deselectElement(shape);
    composite->add(new CActionDel(document, shape));
    shape->removeFromParent(true);
    document->setSceneDirty(true, true);
    CSVGTools::setTool(document, session, CSVGTools::Select);
    // Deselecting tells no one: the canvas's selection frame would stay round the gone shape.
    emit document->selectionChanged();
}

void CSVGOutlineCutting::cutCurves(CSVGDocument *document, EditSession &session)
{
    CSVGElement *selected = CSVGSelectionQueries::firstSelected(document);
    if (!selected)
        return;
    if (!selected->isShape()) {
        CSVGTools::endEditing(document, session);
        return;
    }
    // A group without a marked member stays the target itself, and the test for marked vertices
    // below then decides whether there is anything to cut.
    CSVGElement *target = selected;
    if (selected->tagName() == QLatin1String("g")) {
        if (CSVGElement *member = lastMarkedMember(selected))
            target = member;
    }
    CSVGElementShape *shape = target->toShape();
    QVector<int> marked = shape->markedVertices();
    if (marked.isEmpty())
        return;
    std::sort(marked.begin(), marked.end());
    bool closed = false;
    const QPolygonF polygon = outlinePolygon(shape, &closed);
    const int n = polygon.size();
    if (n == 0)
        return;
    MarkedOutline context{polygon, marked, shape->markedArea()};
    // Adds the point markBoundaryPoint finds between vertex a and its neighbour b, if there is
    // one, so that a stretch can run on to the border of the marked area instead of ending at its
    // last kept vertex.
    auto boundary = [&](int a, int b, QPolygonF &piece) {
        QPointF q;
        if (CSVGPointQueries::markBoundaryPoint(context, a, b, q))
            piece.append(q);
    };
    QList<QPolygonF> pieces;
    QPolygonF piece;
    for (int i = 0; i < n; ++i) {
        // A marked vertex ends the current stretch and is itself left out. Marks that follow one
        // another find the piece empty, so no empty stretches are stored.
        if (marked.contains(i)) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
            continue;
        }
        if (closed)
            boundary(i, i - 1 < 0 ? n - 1 : i - 1, piece);
        piece.append(polygon[i]);
        // Only a closed outline has an edge from the last vertex back to the first, hence the wrap
        // to index 0.
        if (i < n - 1 || closed)
            boundary(i, (i + 1) % n, piece);
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    // No stretch is left when every vertex is marked; the user is warned and the shape and its
    // marks stay.
    if (pieces.isEmpty()) {
        WarningPrompter::current().warning(QCoreApplication::translate("CSVGDocument", "Waring"),
                                           QCoreApplication::translate("CSVGDocument", "Invalid selection!"));
        return;
    }
    // A closed outline cut away from its start runs on through its first vertex.
    if (closed && pieces.size() > 1 && !marked.contains(0) && !marked.contains(n - 1)) {
        // With six vertices and only 3 marked, the walk yields 0 1 2 and 4 5. The last stretch is
        // put in front of the first, giving 4 5 0 1 2, one path instead of two that meet at the
        // start. If vertex 0 or the last one is marked, there is a real gap and nothing is joined.
        QPolygonF joined = pieces.takeLast();
        joined += pieces.takeFirst();
        pieces.append(joined);
    }
    QList<CSVGElement *> paths;
    for (const QPolygonF &p : pieces) {
        // A single point draws no line, so such a stretch is dropped.
        if (p.size() >= 2)
            paths.append(NodeTools::polygonPath(document, p, false, target));
    }
    if (paths.isEmpty()) {
        CSVGTools::endEditing(document, session);
        return;
    }
    // The group's other shapes have to survive, because the whole selected element is removed at
    // the end. Without any, as for a plain shape, the new paths go directly under the root.
    QList<CSVGElement *> others;
    if (selected->tagName() == QLatin1String("g")) {
        for (CSVGElement *child : selected->children()) {
            if (child != target && child->isShape())
                others.append(child);
        }
    }
    auto *composite = new CActionComposite(document);
    CSVGElement *root = document->rootElement();
    if (others.isEmpty()) {
        for (CSVGElement *path : paths) {
            root->addChild(path, true, true);
            path->updateMatrix(root, false);
            composite->add(new CActionAdd(document, root, path));
            document->selectElement(path, QColor(Qt::green));
        }
    } else if (!NodeTools::rebuildGroup(document, composite, selected, others, paths)) {
        // A group that cannot be inverted keeps its members as they are.
        qDeleteAll(paths);
        // The composite has not been pushed yet, so it is still owned here, like the paths.
        delete composite;
        CSVGTools::endEditing(document, session);
        return;
    }
    document->history().push(composite);
    document->deselectElement(selected);
    // This covers the whole selected element, a group included, since its remaining members have
    // been carried over by rebuildGroup.
    composite->add(new CActionDel(document, selected));
    selected->removeFromParent(true);
    CSVGTools::endEditing(document, session);
}
