#include "CSVGDocument.h"
#include "CSVGElementShape.h"

#include <algorithm>
#include <vector>

void CSVGDocument::prepareForPainting()
{
    if (m_needsNumbering) {
        m_needsNumbering = false;
        ensureIds();
    }
    refreshGrid();
}

void CSVGDocument::refreshGrid()
{
    if (!m_root || m_gridCurrent)
        return;
    bool all = m_gridDueAll || m_root != m_gridRoot;
    if (m_root->isDirty()) {
        m_root->setDirty(false);
        if (CSVGElementShape *shape = m_root->toShape())
            shape->buildPath();
        // The pass below over all of the drawing enters the shapes still to be built.
        addToGrid(m_root, true);
        all = true;
    }
    // Shapes changed since the last pass take their new cells.
    if (all) {
        for (CSVGElement *child : m_root->children())
            addSubtreeToGrid(child);
    } else {
        // In the drawing's order, as the pass over all of it goes: the cells and
        // shapes are then reached in the order they lie in memory.
        std::vector<const CSVGElement *> due(m_gridDueTops.cbegin(), m_gridDueTops.cend());
        std::sort(due.begin(), due.end(), lessByOrder);
        // Many shapes (a drop, an undo): each cell changed once, not once per shape.
        const bool batch = due.size() >= 32;
        if (batch)
            beginGridBatch();
        for (const CSVGElement *top : due) {
            if (top->parent() == m_root)
                addSubtreeToGrid(const_cast<CSVGElement *>(top));
        }
        if (batch)
            endGridBatch();
    }
    m_gridDueTops.clear();
    m_gridDueAll = false;
    m_gridRoot = m_root;
    m_gridCurrent = true;
}

void CSVGDocument::markGridStale(const CSVGElement *changed)
{
    m_gridCurrent = false;
    if (m_gridDueAll)
        return;
    const CSVGElement *top = changed;
    while (top && top->parent() && top->parent() != m_root)
        top = top->parent();
    if (!top || top == m_root || !m_root) {
        markGridStale();
        return;
    }
    // Outside the drawing: entered when it is put back, which marks it again.
    if (top->parent() != m_root)
        return;
    m_gridDueTops.insert(top);
    // Past half the drawing one pass over all of it costs less than the set.
    if (m_gridDueTops.size() > m_root->children().size() / 2 + 64) {
        m_gridDueTops.clear();
        markGridStale();
    }
}

void CSVGDocument::notePaintChange(const CSVGElement *element)
{
    // The root is marked when its list of children changes; the canvas follows that by
    // its items, not by painting every shape again.
    if (!m_session || !m_session->isTrackingPaintChanges() || !element || element == m_root || element == this)
        return;
    const CSVGElement *top = element;
    while (top->parent() && top->parent() != m_root)
        top = top->parent();
    if (!m_root || top->parent() != m_root)
        return;
    if (top->isShape())
        m_session->notePaintedShape(top);
    else
        m_session->notePaintEverything();
}

bool CSVGDocument::restoresForTheCanvasPass() const
{
    return m_selection.isRestoringWithoutSelection() && m_session && m_session->isTrackingPaintChanges();
}
