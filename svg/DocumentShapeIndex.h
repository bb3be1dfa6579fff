#pragma once

#include "geometry/ShapeCellList.h"
#include "geometry/ShapeIndex.h"
#include "svg/context/CSVGRect.h"

#include <QSet>
#include <QVector>

#include <vector>

class CSVGDocument;
class CSVGElement;
class SliceWorkers;

// The document's rendered leaf shapes in its ShapeIndex of 150-unit squares, each
// square listing its shapes in document order; hit tests read it. Changed shapes are
// noted as they change and entered again by the next pass (refresh), which builds
// the shapes still to be built first.
class DocumentShapeIndex
{
public:
    using Cell = ShapeIndex<CSVGElement *>::Cell;
    static constexpr int kCellSize = 150;

    explicit DocumentShapeIndex(const CSVGDocument &document);
    DocumentShapeIndex(const DocumentShapeIndex &) = delete;
    DocumentShapeIndex &operator=(const DocumentShapeIndex &) = delete;

    // The squares a rectangle reaches, made where missing.
    QVector<Cell *> cellsFor(const CSVGRect &rect);
    // The square holding the point, or null when no shape was ever entered there.
    Cell *cellAt(double x, double y) const { return m_squares.cellAt(x, y); }
    // Every square made.
    const QVector<Cell *> &cells() const { return m_squares.cells(); }
    // The squares a shape is entered in.
    const ShapeCellList<Cell> &cellsOf(const CSVGElement *element) const;
    // Calls visit(shape) for the shapes of every square the rectangle reaches (a shape
    // over several squares once for each), as of the last pass.
    template <typename Visit>
    void forRect(const CSVGRect &rect, Visit visit) const
    {
        m_squares.forRect(QRectF(rect.x, rect.y, rect.width, rect.height), visit);
    }

    // Enters shapes changed since the last pass; a no-op while none changed. The
    // outlines of many paths still to be built are built first on the workers.
    void refresh();
    // The threads that build outlines ahead; SliceWorkers::shared() unless set.
    void setWorkers(SliceWorkers *workers) { m_workers = workers; }
    SliceWorkers &workers() const;
    void markStale()
    {
        m_current = false;
        m_dueAll = true;
    }
    // The element changed: the next pass enters its top-level element again, and
    // not every top-level element when only a few changed.
    void markStale(const CSVGElement *changed);
    // skipDirty: shapes still to be built are left to enterSubtree, which enters them
    // once built (a pass over a whole new drawing would enter each twice).
    void enter(CSVGElement *element, bool skipDirty = false);
    // The element and every shape below it leave the squares.
    void remove(CSVGElement *element);
    void enterSubtree(CSVGElement *element);
    // A dying element leaves the squares and the pass's list.
    void forget(CSVGElement *element);
    // Drops every square; only as the document's drawing generation moves on, which is
    // what tells the elements their squares are gone.
    void dropAll();
    // Puts every square back in document order after the elements were numbered again.
    void sortCells();
    // A pass entering many shapes notes their new squares and changes every square once
    // at its end: out go the noted shapes, in they come, each touched square sorted.
    void beginBatch() { m_batch = true; }
    void endBatch();
    bool inBatch() const { return m_batch; }
    // Whether entering the element again would leave it where it is: it is entered in
    // exactly the squares of its bounds, the only one of its number in each.
    bool staysAsEntered(CSVGElement *element);

private:
    // all: every shape of the drawing is looked at, not only the changed tops.
    void buildOutlinesAhead(bool all);
    void dropFromCells(CSVGElement *element);
    void setCellsOf(CSVGElement *element, const QVector<Cell *> &cells);

    const CSVGDocument &m_document;
    SliceWorkers *m_workers = nullptr;
    ShapeIndex<CSVGElement *> m_squares;
    // False from any shape's change until the next pass over the tree.
    bool m_current = false;
    // The top-level elements changed since the last pass, below the root that pass saw;
    // every one is looked at when m_dueAll is set.
    QSet<const CSVGElement *> m_dueTops;
    bool m_dueAll = true;
    const CSVGElement *m_passRoot = nullptr;
    struct PendingEntry {
        CSVGElement *element;
        QVector<Cell *> cells;
    };
    bool m_batch = false;
    std::vector<PendingEntry> m_pending;
};
