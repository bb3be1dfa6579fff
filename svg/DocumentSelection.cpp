/*
 * Keeps the selection as a list for order and a set for membership, changed together so that both
 * hold the same elements. Selecting resolves an element to its outermost holding shape, highlights
 * that one and notes the inner element as picked. Bounds are computed on request from the list and
 * dropped whenever the selection changes. Highlight rebuilds asked for inside a batch are put off
 * until the outermost batch ends.
 */
#include "DocumentSelection.h"

#include "CSVGElement.h"
#include "CSVGElementShape.h"

#include <algorithm>
#include <cmath>

namespace documentselection {
// The element selecting element marks: the outermost shape holding it below root,
// stopping at an "svg" element and at the first holder that is not a shape.
CSVGElement *markedTarget(CSVGElement *element, const CSVGElement *root)
{
    // For a path in group B in group A below root the walk passes B, then A, and gives A; an
    // element directly below root gives itself.
    CSVGElement *target = element;
    for (CSVGElement *walk = element->parent();
         walk && walk != root && walk->typeId() != CSVGElementType::Svg && walk->isShape(); walk = walk->parent())
        target = walk;
    return target;
}

// One NaN or infinite value would spoil the whole union, so bounds() skips such a shape.
bool isFinite(const CSVGRect &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
} // namespace documentselection

bool DocumentSelection::select(CSVGElement *element, const QColor &colour, const CSVGElement *root)
{
    if (!element || element->isLocked())
        return false;
    m_boundsCache = QRectF();
    CSVGElement *target = element;
    if (element->parent() && element->parent() != root) {
        // The element picked inside a group is marked red for editing; the group is selected.
        if (m_picked)
            m_highlights.removeHighlight(m_picked);
        m_picked = element;
        // Red even when the group's highlight already gave it one in the group's colour.
        m_highlights.removeHighlight(element);
        // Must come before the target's own highlight is added, since an existing highlight keeps
        // its colour.
        m_highlights.addHighlight(element, QColor(255, 0, 0));
        target = documentselection::markedTarget(element, root);
    }
    // An already selected target keeps its highlight and colour, rebuilt.
    m_highlights.addHighlight(target, colour);
    // Selecting a second member of an already selected group ends here: the picked element has
    // moved, but the selection has not grown.
    if (m_members.contains(target))
        return false;
    target->invalidateCache();
    target->emitChanged();
    m_elements.append(target);
    m_members.insert(target);
    m_boundsCache = QRectF();
    return true;
}

void DocumentSelection::deselect(CSVGElement *element)
{
    if (!element)
        return;
    if (m_members.remove(element))
        m_elements.removeAll(element);
    // Done for non-members too, because a picked element has a highlight without being in the
    // selection.
    m_highlights.removeHighlight(element);
    element->emitChanged();
    m_boundsCache = QRectF();
}

void DocumentSelection::clear()
{
    m_elements.clear();
    m_members.clear();
    m_highlights.clear();
    m_picked = nullptr;
    m_boundsCache = QRectF();
}

void DocumentSelection::forget(const CSVGElement *element)
{
    // The cast only matches the list's pointer type; the element is compared by address and never
    // read.
    if (m_members.remove(element))
        m_elements.removeAll(const_cast<CSVGElement *>(element));
    m_boundsCache = QRectF();
    m_highlights.forgetElement(element);
    if (m_picked == element)
        m_picked = nullptr;
}

void DocumentSelection::forgetPicked(const CSVGElement *root)
{
    CSVGElement *picked = m_picked;
    m_picked = nullptr;
    // A caller that removed the mark itself (a locked or deleted member) keeps it removed.
    if (!picked || !m_highlights.highlightOf(picked))
        return;
    m_highlights.removeHighlight(picked);
    CSVGElement *target = documentselection::markedTarget(picked, root);
    if (target == picked || !m_members.contains(target))
        return;
    // Adding the group's highlight again gives the member back a mark in the group's colour.
    if (const ElementHighlight *group = m_highlights.highlightOf(target))
        m_highlights.addHighlight(target, group->colour());
}

void DocumentSelection::sort(bool (*less)(const CSVGElement *, const CSVGElement *))
{
    std::stable_sort(m_elements.begin(), m_elements.end(), less);
}

QRectF DocumentSelection::bounds()
{
    // An empty rectangle means nothing is cached, so a selection of zero width or height is
    // measured again on each call.
    const bool cacheEmpty = !(m_boundsCache.width() > 0) || !(m_boundsCache.height() > 0);
    if (m_elements.isEmpty() || !cacheEmpty)
        return m_boundsCache;
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (CSVGElement *element : qAsConst(m_elements)) {
        CSVGElementShape *shape = element->isShape() ? element->toShape() : nullptr;
        if (!shape)
            continue;
        const CSVGRect r = shape->bounds();
        if (!documentselection::isFinite(r))
            continue;
        // The first usable shape sets the edges; starting from the zeros would stretch the union
        // to the origin. Shapes spanning x 10 to 30 and 50 to 70 give left 10 and width 60.
        if (!any) {
            left = r.x;
            top = r.y;
            right = r.x + r.width;
            bottom = r.y + r.height;
            any = true;
            continue;
        }
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    m_boundsCache = any ? QRectF(left, top, right - left, bottom - top) : QRectF();
    return m_boundsCache;
}

void DocumentSelection::rebuildHighlights()
{
    if (m_highlightBatchDepth > 0) {
        m_highlightRebuildDue = true;
        return;
    }
    m_highlightRebuildDue = false;
    m_highlights.rebuildAll();
}

void DocumentSelection::endHighlightBatch()
{
    // With two nested batches the first end lowers the depth to 1 and the second to 0, which
    // rebuilds only if asked for meanwhile. An end without a begin does nothing.
    if (m_highlightBatchDepth > 0 && --m_highlightBatchDepth == 0 && m_highlightRebuildDue)
        rebuildHighlights();
}

void DocumentSelection::forgetMarksOfRestored(CSVGElement *element, const CSVGElement *root) const
{
    if (!element || element->isLocked())
        return;
    CSVGElement *target = documentselection::markedTarget(element, root);
    if (!m_members.contains(target))
        target->invalidateCache();
}
