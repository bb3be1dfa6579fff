// Moves of many shapes by one offset: each shape's transform text and matrix set
// together, the grid changed once, the canvas told of the moved shapes in one list.
#include "CActionTranslate.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "CSVGGridCell.h"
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

// The element is the only one of its number in the cell: entering it again would put
// it back where it is (the cell is kept in the drawing's order).
bool aloneAtItsPlace(const CSVGGridCell *cell, const CSVGElement *element)
{
    const auto range = std::equal_range(cell->elements.cbegin(), cell->elements.cend(), element,
                                        [](const CSVGElement *a, const CSVGElement *b) {
                                            return a->orderNumber() < b->orderNumber();
                                        });
    return range.second - range.first == 1 && *range.first == element;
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
        // Not marked dirty: the grid and the canvas take the moved shapes below.
        p.element->setAttribute(transformName(), p.text, false);
        p.element->placeWithTransform(p.own);
        moved.append(p.element);
    }
    setModified(true);
    // As the grid's pass takes many changed shapes: each cell changed once.
    const bool batch = placed.size() >= 32 && !m_gridBatch;
    if (batch)
        beginGridBatch();
    for (const PlacedTransform &p : placed) {
        // A short move leaves most shapes in the cells they were in: those stay as they are.
        if (!cellsOf(p.element).isEmpty() && p.element->isRendered()) {
            const QVector<CSVGGridCell *> cells = gridCellsFor(p.element->toShape()->bounds());
            if (cells == cellsOf(p.element) &&
                std::all_of(cells.cbegin(), cells.cend(),
                            [&p](const CSVGGridCell *cell) { return aloneAtItsPlace(cell, p.element); }))
                continue;
        }
        addToGrid(p.element);
    }
    if (batch)
        endGridBatch();
    // An undo or redo that the canvas's pass follows: the shapes are noted for it.
    if (restoresForTheCanvasPass()) {
        for (CSVGElement *e : qAsConst(moved))
            notePaintChange(e);
        return;
    }
    emit shapesMoved(moved);
}
