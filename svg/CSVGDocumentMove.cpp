// Moves of many shapes by one offset: each shape's transform text and matrix set
// together, the shape index changed once, the canvas told of the moved shapes in one list.
#include "CActionTranslate.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "svg/context/CSVGElementType.h"

#include <algorithm>

namespace {
// What the one pass handles: a shape of its own at the top of the drawing. Groups
// carry their children's matrices and a "use" follows others: they take the
// attribute road.
bool movesInOnePass(const CSVGElement *element, const CSVGElement *root)
{
    return element && root && element->parent() == root && element->isShape() && element->children().isEmpty() &&
           element->typeId() != CSVGElementType::Use && !element->isLocked();
}


const QString &transformName()
{
    static const QString name = QStringLiteral("transform");
    return name;
}
} // namespace

bool CSVGDocument::translateShapes(const QList<CSVGElement *> &shapes, const QPointF &offset)
{
    if (shapes.isEmpty() || m_openComposite)
        return false;
    for (const CSVGElement *e : shapes) {
        if (!movesInOnePass(e, m_root))
            return false;
    }
    CSVGMatrix step;
    step.translate(offset.x(), offset.y());
    std::vector<PlacedTransform> before, after;
    before.reserve(static_cast<size_t>(shapes.size()));
    after.reserve(static_cast<size_t>(shapes.size()));
    for (CSVGElement *e : shapes) {
        const QString text = e->getAttribute(transformName());
        CSVGMatrix own;
        if (!text.isEmpty())
            own.setFromTransformList(text);
        CSVGMatrix moved = step;
        moved.multiply(own);
        before.push_back({e, text, own});
        after.push_back({e, moved.toString(), moved.asWritten()});
    }
    placeTransforms(after);
    m_history.push(new CActionTranslate(this, offset, std::move(before), std::move(after)));
    return true;
}

void CSVGDocument::placeTransforms(const std::vector<PlacedTransform> &placed)
{
    if (placed.empty())
        return;
    QVector<CSVGElement *> moved;
    moved.reserve(static_cast<int>(placed.size()));
    for (const PlacedTransform &p : placed) {
        // Not marked dirty: the shape index and the canvas take the moved shapes below.
        p.element->setAttribute(transformName(), p.text, false);
        p.element->placeWithTransform(p.own);
        moved.append(p.element);
    }
    setModified(true);
    // As the shape index's pass takes many changed shapes: each cell changed once.
    const bool batch = placed.size() >= 32 && !m_shapeIndex.inBatch();
    if (batch)
        m_shapeIndex.beginBatch();
    for (const PlacedTransform &p : placed) {
        // A short move leaves most shapes in the squares they were in: those stay as they are.
        if (!m_shapeIndex.staysAsEntered(p.element))
            m_shapeIndex.enter(p.element);
    }
    if (batch)
        m_shapeIndex.endBatch();
    // An undo or redo that the canvas's pass follows: the shapes are noted for it.
    if (restoresForTheCanvasPass()) {
        for (CSVGElement *e : qAsConst(moved))
            notePaintChange(e);
        return;
    }
    emit shapesMoved(moved);
}
