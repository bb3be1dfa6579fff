// The document's spatial grid: which rendered shapes lie over each 150-unit square.
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "CSVGGridCell.h"
#include "svg/context/CSVGElementType.h"

#include <algorithm>
#include <cmath>

namespace {
// Cells are made only within this distance of the origin: a shape with absurd bounds must
// not make millions of cells. It is many canvas widths beyond any page.
const double kGridReach = 30000.0;

// Containers are not entered themselves; addToGrid enters their children instead.
bool isContainer(const CSVGElement *element)
{
    switch (element->typeId()) {
    case CSVGElementType::A:
    case CSVGElementType::G:
    case CSVGElementType::Svg:
    case CSVGElementType::Switch:
    case CSVGElementType::Symbol:
        return true;
    default:
        return false;
    }
}

// Left (top) edge of the cell holding c; a coordinate on a negative cell edge belongs to the
// cell before it, as the keys of the editing layer expect.
qint32 cellOrigin(double c)
{
    // With cells of 150, 149 gives 0 and 150 gives 150, while -1 gives -150 and -150 gives -300.
    const double size = CSVGDocument::GridCellSize;
    if (c >= 0)
        return static_cast<qint32>(std::trunc(c / size) * size);
    return static_cast<qint32>(-size - std::trunc(-c / size) * size);
}

double clampToReach(double c)
{
    // Limits a rectangle to 402 cells along each axis, from -30150 to 30150. Parts beyond the
    // reach fall into the outermost cells.
    return std::min(kGridReach, std::max(-kGridReach, c));
}

bool lessOrder(const CSVGElement *a, const CSVGElement *b)
{
    return a->orderNumber() < b->orderNumber();
}
} // namespace

QVector<CSVGGridCell *> CSVGDocument::gridCellsFor(const CSVGRect &rect)
{
    QVector<CSVGGridCell *> cells;
    // Width and height may be negative, so the edges are sorted first.
    const double left = std::min(rect.x, rect.x + rect.width);
    const double right = std::max(rect.x, rect.x + rect.width);
    const double top = std::min(rect.y, rect.y + rect.height);
    const double bottom = std::max(rect.y, rect.y + rect.height);
    // Infinite or NaN edges have no cell, and they must not reach the conversion to integers.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return cells;
    const qint32 x0 = cellOrigin(clampToReach(left));
    // The end is exclusive and lies one cell past the one holding the right edge: x 100 with width
    // 100 runs from 0 to 300, two cells. A rectangle of no size still gets one.
    const qint32 x1 = cellOrigin(clampToReach(right)) + GridCellSize;
    const qint32 y0 = cellOrigin(clampToReach(top));
    const qint32 y1 = cellOrigin(clampToReach(bottom)) + GridCellSize;
    cells.reserve(((x1 - x0) / GridCellSize) * ((y1 - y0) / GridCellSize));
    for (qint32 x = x0; x < x1; x += GridCellSize) {
        for (qint32 y = y0; y < y1; y += GridCellSize) {
            const qint64 key = CSVGGridCell::keyFor(x, y);
            // The reference points into the table, so the new cell is stored through it before
            // anything else is inserted. m_gridCellList owns the cell, and freeGrid deletes it
            // from there.
            CSVGGridCell *&cell = m_gridCells[key];
            if (!cell) {
                cell = new CSVGGridCell(key, CSVGRect(x, y, GridCellSize, GridCellSize));
                m_gridCellList.append(cell);
            }
            cells.append(cell);
        }
    }
    return cells;
}

void CSVGDocument::addToGrid(CSVGElement *element, bool skipDirty)
{
    if (!element)
        return;
    if (isContainer(element)) {
        for (CSVGElement *child : element->children()) {
            // With skipDirty, changed children are left out because addSubtreeToGrid reaches them
            // later, once their paths are rebuilt.
            if (child->isShape() && child->isRendered() && !(skipDirty && child->isDirty()))
                addToGrid(child, skipDirty);
        }
        return;
    }
    CSVGElementShape *shape = element->toShape();
    // During a batch the cells are not touched; only the wanted cells are noted. m_gridBatchIndex
    // is the element's place in m_pendingGrid, or -1, so a second entry replaces the first. An
    // element that is not rendered is noted with no cells and thereby leaves the grid when the
    // batch ends.
    if (m_gridBatch) {
        QVector<CSVGGridCell *> cells;
        if (shape && element->isRendered())
            cells = gridCellsFor(shape->bounds());
        if (element->m_gridBatchIndex >= 0) {
            m_pendingGrid[static_cast<size_t>(element->m_gridBatchIndex)].cells = cells;
        } else {
            element->m_gridBatchIndex = static_cast<int>(m_pendingGrid.size());
            m_pendingGrid.push_back({element, cells});
        }
        return;
    }
    // Leaving the old cells first prevents double entries, and takes out a shape that is no longer
    // rendered.
    dropFromCells(element);
    if (!shape || !element->isRendered())
        return;
    const QVector<CSVGGridCell *> cells = gridCellsFor(shape->bounds());
    for (CSVGGridCell *cell : cells) {
        // The search relies on the list being sorted by order number; after a renumbering
        // sortGridCells has to restore that. Equal numbers go behind those already there.
        auto at = std::upper_bound(cell->elements.begin(), cell->elements.end(), element, lessOrder);
        cell->elements.insert(at, element);
        cell->changed = true;
    }
    setCellsOf(element, cells);
}

void CSVGDocument::endGridBatch()
{
    m_gridBatch = false;
    if (m_pendingGrid.empty())
        return;
    // Ends as entering the shapes one by one ends: each cell in the drawing's order, a
    // shape entered again after those of the same number that stayed.
    std::vector<CSVGGridCell *> left;
    for (const PendingGridEntry &entry : m_pendingGrid)
        left.insert(left.end(), cellsOf(entry.element).cbegin(), cellsOf(entry.element).cend());
    // Many shapes share a cell, so duplicates are removed and each cell is filtered once, instead
    // of once for every shape leaving it.
    std::sort(left.begin(), left.end());
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (CSVGGridCell *cell : left) {
        auto &list = cell->elements;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const CSVGElement *e) { return e->m_gridBatchIndex >= 0; }),
                   list.end());
        cell->changed = true;
    }
    std::vector<CSVGGridCell *> entered;
    for (const PendingGridEntry &entry : m_pendingGrid) {
        for (CSVGGridCell *cell : entry.cells) {
            cell->elements.append(entry.element);
            cell->changed = true;
            entered.push_back(cell);
        }
        setCellsOf(entry.element, entry.cells);
        // The index may be reset only now, since the filter above used it to recognise the shapes
        // of the batch.
        entry.element->m_gridBatchIndex = -1;
    }
    std::sort(entered.begin(), entered.end());
    entered.erase(std::unique(entered.begin(), entered.end()), entered.end());
    // The stable sort keeps shapes that stayed ahead of appended ones with the same number, as
    // upper_bound does for single entries.
    for (CSVGGridCell *cell : entered)
        std::stable_sort(cell->elements.begin(), cell->elements.end(), lessOrder);
    m_pendingGrid.clear();
}

void CSVGDocument::removeFromGrid(CSVGElement *element)
{
    if (!element)
        return;
    dropFromCells(element);
    // Every shape below goes too, not only below containers: the subtree walk of
    // addSubtreeToGrid enters shape children of any shape.
    for (CSVGElement *child : element->children()) {
        if (child->isShape())
            removeFromGrid(child);
    }
}

void CSVGDocument::dropFromCells(CSVGElement *element)
{
    // Cells of a grid dropped whole (the drawing emptied) are gone already.
    if (cellsOf(element).isEmpty())
        return;
    for (CSVGGridCell *cell : cellsOf(element)) {
        cell->elements.removeOne(element);
        cell->changed = true;
    }
    // Cleared only after the loop, which walks this very list.
    element->m_gridCells.clear();
}

void CSVGDocument::addSubtreeToGrid(CSVGElement *element)
{
    if (!element || !element->isShape())
        return;
    // The walk ends at an element that is no shape, so nothing below it is entered either.
    if (element->isDirty()) {
        element->setDirty(false);
        // Path and matrix must be current before addToGrid asks for the bounds.
        element->toShape()->buildPath();
        element->updateMatrix(nullptr, true);
        // Dirty shapes below are entered by the walk that follows.
        addToGrid(element, true);
    }
    // A clean shape is not entered again, but its children are still visited, as a changed one may
    // lie below it.
    for (CSVGElement *child : element->children())
        addSubtreeToGrid(child);
}

CSVGGridCell *CSVGDocument::gridCellAt(double x, double y) const
{
    const double limit = kGridReach + GridCellSize;
    // Written as negated comparisons so that NaN is turned away too. The lookup makes no cells: a
    // square nothing was entered in also gives null.
    if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit))
        return nullptr;
    return m_gridCells.value(CSVGGridCell::keyFor(cellOrigin(x), cellOrigin(y)), nullptr);
}

QVector<CSVGGridCell *> CSVGDocument::gridCellsOf(const CSVGElement *element) const
{
    return cellsOf(element);
}

const QVector<CSVGGridCell *> &CSVGDocument::cellsOf(const CSVGElement *element) const
{
    static const QVector<CSVGGridCell *> none;
    // An element's list counts only while its stamp matches the present drawing; after that its
    // pointers may lead to deleted cells. Both sides are cut to 32 bits, so setCellsOf must store
    // the stamp the same way and together with the list.
    return element->m_cellsDrawing == quint32(m_drawingGeneration) ? element->m_gridCells : none;
}

void CSVGDocument::setCellsOf(CSVGElement *element, const QVector<CSVGGridCell *> &cells)
{
    element->m_gridCells = cells;
    element->m_cellsDrawing = quint32(m_drawingGeneration);
}

void CSVGDocument::freeGrid()
{
    // The elements are not visited and still hold pointers to these cells; cellsOf ignores them
    // once m_drawingGeneration has moved on.
    qDeleteAll(m_gridCellList);
    m_gridCellList.clear();
    m_gridCells.clear();
    m_gridDueTops.clear();
    markGridStale();
}

void CSVGDocument::sortGridCells()
{
    for (CSVGGridCell *cell : qAsConst(m_gridCellList)) {
        // Only cells whose order really broke are sorted and marked as changed.
        if (!std::is_sorted(cell->elements.begin(), cell->elements.end(), lessOrder)) {
            std::stable_sort(cell->elements.begin(), cell->elements.end(), lessOrder);
            cell->changed = true;
        }
    }
}
