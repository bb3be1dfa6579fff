/*
 * Removes marked vertices or marked group members from the drawing and records each removal as one
 * composite undo step. Vertex deletion does not edit the shape in place: it filters the outline
 * polygon, builds a replacement path or group from what is left, and then deletes the selected
 * original. Feature deletion removes whole marked elements from top-level groups, followed by
 * groups that have no shapes left. In both, a delete action is created while its element is still
 * attached, and the element is detached right after.
 */
#include "CSVGPointDeletion.h"

#include "CSVGSelectionQueries.h"
#include "CSVGShapeUtils.h"
#include "CSVGTools.h"
#include "NodeToolSupport.h"
#include "OutlinePolygon.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <QColor>
#include <QSet>

namespace {

const QColor kGreen(0, 255, 0);

bool hasMarks(CSVGElement *e)
{
    return e && e->toShape() && !e->toShape()->markedVertices().isEmpty();
}

// Counts a repeated point once, so a triangle stored with its closing point has four entries but
// gives 3.
int distinctPoints(const QPolygonF &polygon)
{
    QList<QPointF> seen;
    for (const QPointF &p : polygon) {
        if (!seen.contains(p))
            seen.append(p);
    }
    return seen.size();
}

// Puts a copy of element at the root, where it was drawn.
CSVGElement *copyToRoot(CSVGDocument *document, CActionComposite *composite, CSVGElement *element)
{
    CSVGElement *root = document->rootElement();
    CSVGMatrix inv;
    if (!NodeTools::inverse(root->matrix(), inv))
        return nullptr;
    CSVGMatrix m = inv;
    m.multiply(element->matrix());
    CSVGElement *copy = element->cloneByAttributes(true);
    copy->setAttribute(QStringLiteral("transform"), m.toString(), true);
    root->addChild(copy, true, true);
    copy->updateMatrix(root, false);
    composite->add(new CActionAdd(document, root, copy));
    document->selectElement(copy, kGreen);
    return copy;
}

} // namespace

// The selected element can be a shape with marks of its own or a group with a marked child.
// Without marks it returns before anything changes.
void CSVGPointDeletion::deletePoints(CSVGDocument *document, EditSession &session)
{
    CSVGElement *selected = CSVGSelectionQueries::firstSelected(document);
    if (!selected)
        return;
    if (!selected->isShape()) {
        CSVGTools::endEditing(document, session);
        return;
    }
    CSVGElement *target = selected;
    QList<CSVGElement *> members;
    // In a group, the last marked child becomes the target and the other shape children are
    // carried over unchanged; marks on earlier children are not used.
    if (selected->tagName() == QLatin1String("g")) {
        for (CSVGElement *child : selected->children()) {
            if (!child->isShape())
                continue;
            members.append(child);
            if (hasMarks(child))
                target = child;
        }
    }
    if (!hasMarks(target))
        return;
    const QVector<int> &marks = target->toShape()->markedVertices();
    const QSet<int> marked(marks.begin(), marks.end());
    bool closed = false;
    const QPolygonF polygon = outlinePolygon(target->toShape(), &closed);
    // The marked set goes at once: the indices name vertices of the polygon as it was.
    QPolygonF kept;
    for (int i = 0; i < polygon.size(); ++i) {
        if (!marked.contains(i))
            kept.append(polygon[i]);
    }
    CSVGElement *rebuilt = nullptr;
    // Fewer than three distinct points enclose no area, so no replacement is made: a square with
    // one marked corner keeps 3 points and is rebuilt, with two marked it keeps 2 and vanishes.
    if (distinctPoints(kept) >= 3)
        rebuilt = NodeTools::polygonPath(document, kept, closed, target);
    members.removeAll(target);
    auto *composite = new CActionComposite(document);
    CSVGElement *root = document->rootElement();
    document->clearSelection();
    // A lone shape, or a group whose only shape was the target, is replaced by a plain path at the
    // root. If nothing could be rebuilt from a lone shape, only the deletion below remains.
    if (selected == target || (members.isEmpty() && rebuilt)) {
        if (rebuilt) {
            root->addChild(rebuilt, true, true);
            rebuilt->updateMatrix(root, false);
            composite->add(new CActionAdd(document, root, rebuilt));
            document->selectElement(rebuilt, kGreen);
        }
    } else if (!rebuilt && members.size() == 1) {
        // The other member of a two-member group stays on its own.
        copyToRoot(document, composite, members.first());
    } else if (!members.isEmpty() || rebuilt) {
        QList<CSVGElement *> added;
        if (rebuilt)
            added.append(rebuilt);
        // The composite is not yet in the history here, so on failure it and the unattached
        // replacement can be deleted, and the original stays in the drawing.
        if (!NodeTools::rebuildGroup(document, composite, selected, members, added)) {
            delete rebuilt;
            delete composite;
            CSVGTools::endEditing(document, session);
            return;
        }
    }
    document->history().push(composite);
    // The original goes last, after its replacements were added, because they are built from it
    // and its members.
    composite->add(new CActionDel(document, selected));
    selected->removeFromParent(true);
    CSVGTools::endEditing(document, session);
}

void CSVGPointDeletion::deleteFeatures(CSVGDocument *document, EditSession &session)
{
    CSVGElement *root = document->rootElement();
    QList<CSVGElement *> features;
    QList<CSVGElement *> groups;
    if (root) {
        for (CSVGElement *child : root->children()) {
            if (!child->isShape() || child->tagName() != QLatin1String("g"))
                continue;
            QVector<CSVGElement *> below;
            child->collectDescendants(below, false);
            bool any = false;
            for (CSVGElement *e : below) {
                // An element is skipped when its direct parent is already in the list, since
                // removing the parent takes it along.
                if (e->isShape() && hasMarks(e) && !features.contains(e->parent())) {
                    features.append(e);
                    any = true;
                }
            }
            if (any)
                groups.append(child);
        }
    }
    if (features.isEmpty()) {
        CSVGTools::setTool(document, session, CSVGTools::Select);
        document->setSceneDirty(true, true);
        return;
    }
    // Created only once something is marked, so an empty run leaves no step in the history.
    auto *composite = new CActionComposite(document);
    document->history().push(composite);
    document->clearSelection();
    // Features are removed before the groups are examined, so the emptiness test below sees what
    // is left.
    for (CSVGElement *feature : features) {
        composite->add(new CActionDel(document, feature));
        feature->removeFromParent(true);
    }
    // A group left without shapes goes as well.
    for (CSVGElement *group : groups) {
        // Only direct shape children keep a group alive; one holding nothing but other elements is
        // removed too.
        bool empty = true;
        for (CSVGElement *child : group->children())
            empty = empty && !child->isShape();
        if (empty) {
            composite->add(new CActionDel(document, group));
            group->removeFromParent(true);
        }
    }
    document->setSceneDirty(true, true);
    CSVGTools::setTool(document, session, CSVGTools::Select);
}
