/*
 * Rebuilds shapes from their outlines and swaps the results in for the originals. The constructor
 * picks the elements; run collects their outlines, joins the open ones into chains, builds new
 * elements and replaces the sources, returning the whole change as a composite that the caller
 * must push. repairData does this for the whole drawing, autoGroup only for shapes that form
 * pieces with holes. run adds to m_sources without clearing it, so each use here makes a fresh
 * object and reads results() only after run.
 */
#include "CSVGDataRepair.h"

#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CSVGDocument.h"
#include "CSVGShapeUtils.h"
#include "geometry/CSVGUtils.h"
#include "geometry/RepairSegment.h"

#include <QSet>

namespace {

bool isGroupElement(CSVGElement *e)
{
    return e->isGroup() || e->typeId() == CSVGElementType::G;
}

} // namespace

CSVGDataRepair::CSVGDataRepair(CSVGDocument *document, const QList<CSVGElement *> &elements, QObject *parent)
    : QObject(parent), m_document(document)
{
    // Null entries and elements that are not shapes are dropped without notice.
    for (CSVGElement *e : elements)
        if (e && e->isShape())
            m_elements.append(e);
    // A list that is empty, or holds no shape, means every top-level shape of the drawing. A
    // caller that wants nothing repaired must therefore not get this far.
    if (m_elements.isEmpty() && document->rootElement())
        for (CSVGElement *e : document->rootElement()->children())
            if (e->isShape())
                m_elements.append(e);
}

// Chains open outlines end to end and returns one record per chain, marked closed. The rounded end
// points kept in each segment decide what meets what, so precision must be the same for building
// the segments and for the direction test below.
QVector<OutlineRecord> CSVGDataRepair::joinOpenOutlines(const QVector<OutlineRecord> &open, int precision)
{
    QVector<RepairSegment> segments;
    for (const OutlineRecord &r : open) {
        // A path that flattens to nothing has no usable end points to chain by.
        if (CSVGUtils::flattenPath(r.path, QTransform()).isEmpty())
            continue;
        segments.append(CSVGUtils::makeRepairSegment(r, r.path.pointAtPercent(0.0), r.path.pointAtPercent(1.0),
                                                     precision));
    }
    QVector<OutlineRecord> joined;
    for (const QList<RepairSegment> &chain : chainSegments(segments)) {
        QPainterPath path;
        QString positionId;
        for (const RepairSegment &s : chain) {
            if (positionId.isEmpty())
                positionId = CSVGUtils::recordPositionId(s.outline);
            const QPointF start = s.outline.path.pointAtPercent(0.0);
            // The segment's stored start tells which way the chain runs through it. For a path
            // from (0, 0) to (10, 0) a stored start matching (0, 0) keeps the path, while one
            // matching (10, 0) reverses it.
            const bool reversed = CSVGUtils::scaleAndRound(start.x(), precision) != s.startX
                || CSVGUtils::scaleAndRound(start.y(), precision) != s.startY;
            const QPainterPath piece = reversed ? s.outline.path.toReversed() : s.outline.path;
            // connectPath carries on the same subpath and bridges small gaps that rounding hid;
            // addPath would leave separate pieces.
            if (path.elementCount() == 0)
                path = piece;
            else
                path.connectPath(piece);
        }
        if (m_closeChains)
            path.closeSubpath();
        // The chain has no single source element: it carries the first
        // non-empty "position_id" itself.
        OutlineRecord r;
        r.path = path;
        // Set whether or not m_closeChains closed the path itself.
        r.closed = true;
        r.positionId = positionId;
        joined.append(r);
    }
    return joined;
}

// Changes the drawing at once but leaves the history alone. The second argument is not read, and a
// precision below 1 counts as 1.
CActionComposite *CSVGDataRepair::run(int precision, bool)
{
    if (precision < 1)
        precision = 1;
    QVector<OutlineRecord> records;
    for (CSVGElement *e : m_elements) {
        CSVGUtils::subtreeOutlines(e, records);
        m_sources.append(e);
    }
    QVector<OutlineRecord> closed, open;
    for (const OutlineRecord &r : records)
        (r.closed ? closed : open).append(r);
    closed += joinOpenOutlines(open, precision);

    // The new elements are built while the sources are still in the drawing; only then are those
    // removed.
    m_results = CSVGUtils::outlinesToElements(m_document, closed);

    auto *composite = new CActionComposite(m_document);
    for (CSVGElement *source : m_sources) {
        m_document->deselectElement(source);
        // The action is made while the source still has its parent, before the removal on the next
        // line.
        composite->add(new CActionDel(m_document, source));
        source->removeFromParent(true);
    }
    // Deselecting tells no one: once for all, so the canvas's selection frame
    // does not stay round replaced shapes (an inserted text, for one).
    if (!m_sources.isEmpty())
        emit m_document->selectionChanged();
    CSVGElement *root = m_document->rootElement();
    for (CSVGElement *e : m_results) {
        auto *add = new CActionAdd(m_document, root, e);
        // An element that already has a parent is detached first, so it never sits under two.
        if (e->parent())
            e->parent()->detachChild(e);
        root->addChild(e, true, true);
        e->updateMatrix(root, false);
        composite->add(add);
    }
    return composite;
}

// Builds elements from all top-level shapes that are not groups, whatever the constructor picked.
// The shapes themselves stay where they are and nothing is recorded.
QList<CSVGElement *> CSVGDataRepair::groupPieces()
{
    QVector<OutlineRecord> records;
    if (CSVGElement *root = m_document->rootElement())
        for (CSVGElement *e : root->children())
            if (e->isShape() && !isGroupElement(e))
                CSVGUtils::subtreeOutlines(e, records);
    return CSVGUtils::outlinesToElements(m_document, records);
}

void CSVGDataRepair::repairData(CSVGDocument *document, int precision)
{
    CSVGElement *root = document->rootElement();
    if (!root || root->childCount() == 0)
        return;
    // The empty list selects every top-level shape.
    CSVGDataRepair repair(document, {});
    document->history().push(repair.run(precision, true));
    document->setSceneDirty(true, true);
    document->clearSelection();
}

int CSVGDataRepair::autoGroup(CSVGDocument *document)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return 0;
    // Only pieces with holes are grouped; shapes forming a piece without
    // holes stay as they are. Building all pieces and keeping the groups
    // tells which shapes took part in a group.
    QVector<OutlineRecord> records;
    for (CSVGElement *e : root->children())
        if (e->isShape() && !isGroupElement(e))
            CSVGUtils::subtreeOutlines(e, records);
    CSVGUtils::sortOutlinesByArea(records);
    QList<CSVGElement *> groupSources;
    QVector<OutlineRecord> holed;
    for (const OutlineRecord &tree : CSVGUtils::nestOutlines(records)) {
        // A square around a circle gives a tree with one child, so both take part; a lone circle
        // has no children and is left alone.
        if (tree.children.isEmpty())
            continue;
        holed.append(tree);
        QVector<const OutlineRecord *> stack{&tree};
        while (!stack.isEmpty()) {
            const OutlineRecord *r = stack.takeLast();
            // An element with several outlines turns up more than once but must be listed once, or
            // the repair would remove it twice.
            if (r->element && !groupSources.contains(r->element))
                groupSources.append(r->element);
            for (const OutlineRecord &c : r->children)
                stack.append(&c);
        }
    }
    // Leaving here records no undo step, and keeps an empty source list from making the repair
    // take the whole drawing.
    if (holed.isEmpty())
        return 0;
    // The repair rebuilds every outline of the shapes that take part, so a
    // shape with a further outline outside the piece keeps it as a path.
    CSVGDataRepair repair(document, groupSources);
    CActionComposite *composite = repair.run(1000, true);
    int groups = 0;
    // Counted from what the repair really built, not from the number of trees found above.
    for (CSVGElement *e : repair.results())
        if (isGroupElement(e))
            ++groups;
    document->history().push(composite);
    document->emitChanged();
    document->setSceneDirty(true, true);
    return groups;
}
