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
    m_shapeIndex.refresh();
}

void CSVGDocument::notePaintChange(const CSVGElement *element)
{
    // The root is marked when its list of children changes; the canvas follows that by
    // its items, not by painting every shape again.
    if (!m_paintListener || !element || element == m_root || element == this)
        return;
    const CSVGElement *top = element;
    while (top->parent() && top->parent() != m_root)
        top = top->parent();
    if (!m_root || top->parent() != m_root)
        return;
    if (top->isShape())
        m_paintListener->notePaintedShape(top);
    else
        m_paintListener->notePaintEverything();
}

bool CSVGDocument::restoresForTheCanvasPass() const
{
    return m_selection.isRestoringWithoutSelection() && m_paintListener;
}
