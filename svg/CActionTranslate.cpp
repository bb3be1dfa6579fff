#include "CActionTranslate.h"

#include "CSVGDocument.h"

#include <QColor>

CActionTranslate::CActionTranslate(CSVGDocument *document, const QPointF &offset,
                                   std::vector<PlacedTransform> before, std::vector<PlacedTransform> after)
    : CActionBase(6, document), m_offset(offset), m_before(std::move(before)), m_after(std::move(after))
{
}

void CActionTranslate::apply(const std::vector<PlacedTransform> &state)
{
    CSVGDocument *doc = document();
    doc->placeTransforms(state);
    // Marked as the attribute steps mark a restored element, last first as they run.
    if (doc->isRestoringWithoutSelection()) {
        for (auto it = state.rbegin(); it != state.rend(); ++it)
            doc->forgetMarksOfRestored(it->element);
    } else {
        for (auto it = state.rbegin(); it != state.rend(); ++it)
            doc->selectElement(it->element, QColor(Qt::green));
        doc->rebuildHighlights();
    }
    doc->setSceneDirty(true, false);
}

QString CActionTranslate::undo()
{
    apply(m_before);
    return QString();
}

QString CActionTranslate::redo()
{
    apply(m_after);
    return QString();
}
