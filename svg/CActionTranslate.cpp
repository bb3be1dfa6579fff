#include "CActionTranslate.h"

#include "CSVGDocument.h"

CActionTranslate::CActionTranslate(CSVGDocument *document, const QPointF &offset,
                                   std::vector<PlacedTransform> before, std::vector<PlacedTransform> after)
    : CActionBase(6, document), m_offset(offset), m_before(std::move(before)), m_after(std::move(after))
{
}

void CActionTranslate::apply(const std::vector<PlacedTransform> &state)
{
    CSVGDocument *doc = document();
    doc->placeTransforms(state);
    // Selected as the attribute steps select a restored element, last first as they
    // run, with the highlights rebuilt once for all of them.
    doc->selection().beginHighlightBatch();
    for (auto it = state.rbegin(); it != state.rend(); ++it)
        selectRestored(it->element);
    doc->selection().endHighlightBatch();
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
