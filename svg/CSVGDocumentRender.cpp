#include "CSVGDocument.h"
#include "CSVGElementShape.h"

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
    if (m_root->isDirty()) {
        m_root->setDirty(false);
        if (CSVGElementShape *shape = m_root->toShape())
            shape->buildPath();
        addToGrid(m_root);
    }
    // Shapes changed since the last pass take their new cells.
    for (CSVGElement *child : m_root->children())
        addSubtreeToGrid(child);
    m_gridCurrent = true;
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
