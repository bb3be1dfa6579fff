#pragma once

#include "CActionBase.h"
#include "PlacedTransform.h"

#include <QPointF>

#include <vector>

// One move of many shapes by one offset: each shape's transform before and after,
// undone and redone by placing the transforms in one pass.
class CActionTranslate : public CActionBase
{
public:
    CActionTranslate(CSVGDocument *document, const QPointF &offset, std::vector<PlacedTransform> before,
                     std::vector<PlacedTransform> after);
    QString undo() override;
    QString redo() override;

    QPointF offset() const { return m_offset; }

private:
    void apply(const std::vector<PlacedTransform> &state);

    QPointF m_offset;
    std::vector<PlacedTransform> m_before;
    std::vector<PlacedTransform> m_after;
};
