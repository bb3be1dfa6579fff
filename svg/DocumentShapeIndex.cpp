#include "DocumentShapeIndex.h"
#include "CSVGDocument.h"
#include "CSVGElementPath.h"
#include "CSVGElementShape.h"
#include "OutlineBuildAhead.h"
#include "svg/context/CSVGElementType.h"
#include "svg/context/SliceWorkers.h"

#include <algorithm>

namespace {
// Squares are made only within this distance of the origin: a shape with absurd bounds
// must not make millions of them. It is many canvas widths beyond any page.
const double kShapeIndexReach = 30000.0;

bool isIndexedContainer(const CSVGElement *element)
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

// A function object, not a function: passed as a pointer, the comparison is called
// through it in every step of the searches and sorts of an undo of many shapes.
struct InDocumentOrder
{
    bool operator()(const CSVGElement *a, const CSVGElement *b) const { return a->orderNumber() < b->orderNumber(); }
};
constexpr InDocumentOrder lessInDocumentOrder{};
} // namespace

DocumentShapeIndex::DocumentShapeIndex(const CSVGDocument &document)
    : m_document(document), m_squares(kCellSize, 0, kShapeIndexReach)
{
}

QVector<DocumentShapeIndex::Cell *> DocumentShapeIndex::cellsFor(const CSVGRect &rect)
{
    return m_squares.cellsFor(QRectF(rect.x, rect.y, rect.width, rect.height));
}

void DocumentShapeIndex::refresh()
{
    CSVGElement *root = m_document.rootElement();
    if (!root || m_current)
        return;
    bool all = m_dueAll || root != m_passRoot;
    buildOutlinesAhead(all || root->isDirty());
    if (root->isDirty()) {
        root->setDirty(false);
        if (CSVGElementShape *shape = root->toShape())
            shape->buildPath();
        // The pass below over all of the drawing enters the shapes still to be built.
        enter(root, true);
        all = true;
    }
    // Shapes changed since the last pass take their new squares.
    if (all) {
        for (CSVGElement *child : root->children())
            enterSubtree(child);
    } else {
        // In the drawing's order, as the pass over all of it goes: the squares and
        // shapes are then reached in the order they lie in memory.
        std::vector<const CSVGElement *> due(m_dueTops.cbegin(), m_dueTops.cend());
        std::sort(due.begin(), due.end(), CSVGDocument::lessByOrder);
        // Many shapes (a drop, an undo): each square changed once, not once per shape.
        const bool batch = due.size() >= 32;
        if (batch)
            beginBatch();
        for (const CSVGElement *top : due) {
            if (top->parent() == root)
                enterSubtree(const_cast<CSVGElement *>(top));
        }
        if (batch)
            endBatch();
    }
    m_dueTops.clear();
    m_dueAll = false;
    m_passRoot = root;
    m_current = true;
}

SliceWorkers &DocumentShapeIndex::workers() const
{
    return m_workers ? *m_workers : SliceWorkers::shared();
}

void DocumentShapeIndex::buildOutlinesAhead(bool all)
{
    CSVGElement *root = m_document.rootElement();
    std::vector<CSVGElementPath *> paths;
    if (all) {
        for (CSVGElement *child : root->children())
            OutlineBuildAhead::collect(child, paths);
    } else {
        for (const CSVGElement *top : qAsConst(m_dueTops)) {
            if (top->parent() == root)
                OutlineBuildAhead::collect(const_cast<CSVGElement *>(top), paths);
        }
    }
    if (paths.size() >= OutlineBuildAhead::kLeastPaths)
        OutlineBuildAhead::build(paths, workers());
}

void DocumentShapeIndex::markStale(const CSVGElement *changed)
{
    m_current = false;
    if (m_dueAll)
        return;
    const CSVGElement *root = m_document.rootElement();
    const CSVGElement *top = changed;
    while (top && top->parent() && top->parent() != root)
        top = top->parent();
    if (!top || top == root || !root) {
        markStale();
        return;
    }
    // Outside the drawing: entered when it is put back, which marks it again.
    if (top->parent() != root)
        return;
    m_dueTops.insert(top);
    // Past half the drawing one pass over all of it costs less than the set.
    if (m_dueTops.size() > root->children().size() / 2 + 64) {
        m_dueTops.clear();
        markStale();
    }
}

void DocumentShapeIndex::enter(CSVGElement *element, bool skipDirty)
{
    if (!element)
        return;
    if (isIndexedContainer(element)) {
        for (CSVGElement *child : element->children()) {
            if (child->isShape() && child->isRendered() && !(skipDirty && child->isDirty()))
                enter(child, skipDirty);
        }
        return;
    }
    CSVGElementShape *shape = element->toShape();
    if (m_batch) {
        QVector<Cell *> cells;
        if (shape && element->isRendered())
            cells = cellsFor(shape->bounds());
        if (element->m_gridBatchIndex >= 0) {
            m_pending[static_cast<size_t>(element->m_gridBatchIndex)].cells = cells;
        } else {
            element->m_gridBatchIndex = static_cast<int>(m_pending.size());
            m_pending.push_back({element, cells});
        }
        return;
    }
    dropFromCells(element);
    if (!shape || !element->isRendered())
        return;
    const QVector<Cell *> cells = cellsFor(shape->bounds());
    for (Cell *cell : cells) {
        // A pass over the drawing enters shapes in its order: each goes after the last.
        // The search would read shapes entered long before, out of the caches by then.
        QVector<CSVGElement *> &entries = cell->entries;
        if (entries.isEmpty() || !lessInDocumentOrder(element, entries.constLast())) {
            entries.append(element);
            continue;
        }
        auto at = std::upper_bound(entries.begin(), entries.end(), element, lessInDocumentOrder);
        entries.insert(at, element);
    }
    setCellsOf(element, cells);
}

void DocumentShapeIndex::endBatch()
{
    m_batch = false;
    if (m_pending.empty())
        return;
    // Ends as entering the shapes one by one ends: each square in the drawing's order, a
    // shape entered again after those of the same number that stayed.
    std::vector<Cell *> left;
    for (const PendingEntry &entry : m_pending)
        left.insert(left.end(), cellsOf(entry.element).cbegin(), cellsOf(entry.element).cend());
    std::sort(left.begin(), left.end());
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (Cell *cell : left) {
        auto &list = cell->entries;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const CSVGElement *e) { return e->m_gridBatchIndex >= 0; }),
                   list.end());
    }
    std::vector<Cell *> entered;
    for (const PendingEntry &entry : m_pending) {
        for (Cell *cell : entry.cells) {
            cell->entries.append(entry.element);
            entered.push_back(cell);
        }
        setCellsOf(entry.element, entry.cells);
        entry.element->m_gridBatchIndex = -1;
    }
    std::sort(entered.begin(), entered.end());
    entered.erase(std::unique(entered.begin(), entered.end()), entered.end());
    for (Cell *cell : entered)
        std::stable_sort(cell->entries.begin(), cell->entries.end(), lessInDocumentOrder);
    m_pending.clear();
}

void DocumentShapeIndex::remove(CSVGElement *element)
{
    if (!element)
        return;
    dropFromCells(element);
    // Every shape below goes too, not only below containers: the subtree walk of
    // enterSubtree enters shape children of any shape.
    for (CSVGElement *child : element->children()) {
        if (child->isShape())
            remove(child);
    }
}

void DocumentShapeIndex::forget(CSVGElement *element)
{
    dropFromCells(element);
    if (!m_dueTops.isEmpty())
        m_dueTops.remove(element);
}

void DocumentShapeIndex::dropFromCells(CSVGElement *element)
{
    // Squares of an index dropped whole (the drawing emptied) are gone already.
    if (cellsOf(element).isEmpty())
        return;
    for (Cell *cell : cellsOf(element))
        cell->entries.removeOne(element);
    element->m_gridCells.clear();
}

void DocumentShapeIndex::enterSubtree(CSVGElement *element)
{
    if (!element || !element->isShape())
        return;
    if (element->isDirty()) {
        element->setDirty(false);
        element->toShape()->buildPath();
        element->updateMatrix(nullptr, true);
        // Dirty shapes below are entered by the walk that follows.
        enter(element, true);
    }
    for (CSVGElement *child : element->children())
        enterSubtree(child);
}

const ShapeCellList<DocumentShapeIndex::Cell> &DocumentShapeIndex::cellsOf(const CSVGElement *element) const
{
    static const ShapeCellList<Cell> none;
    return element->m_cellsDrawing == quint32(m_document.drawingGeneration()) ? element->m_gridCells : none;
}

void DocumentShapeIndex::setCellsOf(CSVGElement *element, const QVector<Cell *> &cells)
{
    element->m_gridCells.assign(cells);
    element->m_cellsDrawing = quint32(m_document.drawingGeneration());
}

void DocumentShapeIndex::dropAll()
{
    m_squares.clear();
    m_dueTops.clear();
    markStale();
}

void DocumentShapeIndex::sortCells()
{
    for (Cell *cell : m_squares.cells()) {
        if (!std::is_sorted(cell->entries.begin(), cell->entries.end(), lessInDocumentOrder))
            std::stable_sort(cell->entries.begin(), cell->entries.end(), lessInDocumentOrder);
    }
}

bool DocumentShapeIndex::staysAsEntered(CSVGElement *element)
{
    if (cellsOf(element).isEmpty() || !element->isRendered() || !element->isShape())
        return false;
    const QVector<Cell *> cells = cellsFor(element->toShape()->bounds());
    const ShapeCellList<Cell> &entered = cellsOf(element);
    if (!std::equal(cells.cbegin(), cells.cend(), entered.cbegin(), entered.cend()))
        return false;
    return std::all_of(cells.cbegin(), cells.cend(), [element](const Cell *cell) {
        const auto range = std::equal_range(cell->entries.cbegin(), cell->entries.cend(), element,
                                            lessInDocumentOrder);
        return range.second - range.first == 1 && *range.first == element;
    });
}
