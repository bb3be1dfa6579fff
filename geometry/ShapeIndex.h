#pragma once

#include "svg/context/BitMixer.h"

#include <QHash>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

// The spatial index of a drawing's shapes (the document's shapes, the canvas's items,
// the pieces of an overlap check): entries by the squares of one size their rectangles
// reach, so that the entries over a part of a drawing of many shapes are found without
// looking at the others. Squares are made as entries reach them and kept until clear():
// a square's address holds while the index does.
template <typename Entry>
class ShapeIndex
{
public:
    // One square: the entries over it, in the order they were put there.
    struct Cell {
        Cell(qint64 cellKey, const QRectF &cellRect) : key(cellKey), rect(cellRect) {}
        Cell(const Cell &) = delete;
        Cell &operator=(const Cell &) = delete;
        qint64 key;
        QRectF rect;
        QVector<Entry> entries;
    };

    // cellSize: the side of a square. An entry whose rectangle reaches more than mostCells
    // squares is kept aside and offered to every search (0: never; a rectangle then reaches
    // at most the squares within reach). Coordinates beyond reach count as at reach.
    explicit ShapeIndex(double cellSize, qint64 mostCells = 0, double reach = 1e9)
        : m_cell(cellSize), m_mostCells(mostCells), m_reach(reach)
    {
    }
    ~ShapeIndex() { clear(); }
    ShapeIndex(const ShapeIndex &) = delete;
    ShapeIndex &operator=(const ShapeIndex &) = delete;

    double cellSize() const { return m_cell; }
    // Column in the high 32 bits, row in the low 32 bits.
    static qint64 keyFor(qint32 column, qint32 row)
    {
        return static_cast<qint64>((static_cast<quint64>(static_cast<quint32>(column)) << 32) |
                                   static_cast<quint32>(row));
    }
    // The key a square is looked up under. Qt hashes a 64-bit key by folding its halves,
    // which puts the squares of a page side by side into few buckets; the key is mixed
    // first, one to one.
    static quint64 lookupKey(qint32 column, qint32 row) { return mixBits(quint64(keyFor(column, row))); }
    // The column (row) of a coordinate. A coordinate on a negative edge belongs to the
    // square before it, as the editing layer's hit tests have always keyed them.
    qint32 columnOf(double c) const
    {
        if (c >= 0)
            return static_cast<qint32>(std::trunc(c / m_cell));
        return static_cast<qint32>(-1 - std::trunc(-c / m_cell));
    }

    // The squares a rectangle reaches, made where missing; none for a rectangle that is
    // not finite or is kept aside.
    QVector<Cell *> cellsFor(const QRectF &rect)
    {
        QVector<Cell *> found;
        qint32 c0, r0, c1, r1;
        if (!range(rect, c0, r0, c1, r1) || tooMany(c0, r0, c1, r1))
            return found;
        found.reserve((c1 - c0 + 1) * (r1 - r0 + 1));
        for (qint32 c = c0; c <= c1; ++c) {
            for (qint32 r = r0; r <= r1; ++r)
                found.append(cellMade(c, r));
        }
        return found;
    }
    // The square holding the point, or null when nothing ever reached it.
    Cell *cellAt(double x, double y) const
    {
        const double limit = m_reach + m_cell;
        if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit))
            return nullptr;
        return m_cells.value(lookupKey(columnOf(clamp(x)), columnOf(clamp(y))), nullptr);
    }
    // Every square made, in the order they were made.
    const QVector<Cell *> &cells() const { return m_cellList; }
    const QVector<Entry> &aside() const { return m_aside; }

    // Enters the entry after those in the squares of rect (or aside).
    void insert(const Entry &entry, const QRectF &rect)
    {
        qint32 c0, r0, c1, r1;
        if (!range(rect, c0, r0, c1, r1))
            return;
        if (tooMany(c0, r0, c1, r1)) {
            m_aside.append(entry);
            return;
        }
        for (qint32 c = c0; c <= c1; ++c) {
            for (qint32 r = r0; r <= r1; ++r)
                cellMade(c, r)->entries.append(entry);
        }
    }
    // Takes the entry out of the squares of rect, the rectangle it was entered with.
    void remove(const Entry &entry, const QRectF &rect)
    {
        qint32 c0, r0, c1, r1;
        if (!range(rect, c0, r0, c1, r1))
            return;
        if (tooMany(c0, r0, c1, r1)) {
            m_aside.removeOne(entry);
            return;
        }
        for (qint32 c = c0; c <= c1; ++c) {
            for (qint32 r = r0; r <= r1; ++r) {
                if (Cell *cell = m_cells.value(lookupKey(c, r), nullptr))
                    cell->entries.removeOne(entry);
            }
        }
    }

    // Calls visit(entry) for the entries of every square the rectangle reaches and for those
    // kept aside; an entry over several of those squares comes once for each.
    template <typename Visit>
    void forRect(const QRectF &rect, Visit visit) const
    {
        qint32 c0, r0, c1, r1;
        if (!range(rect, c0, r0, c1, r1))
            return;
        for (const Entry &entry : m_aside)
            visit(entry);
        if (tooMany(c0, r0, c1, r1) || qint64(c1 - c0 + 1) * (r1 - r0 + 1) > qint64(m_cellList.size())) {
            // A search over more squares than there are walks the squares instead.
            for (const Cell *cell : m_cellList) {
                if (inRange(cell, c0, r0, c1, r1)) {
                    for (const Entry &entry : cell->entries)
                        visit(entry);
                }
            }
            return;
        }
        for (qint32 c = c0; c <= c1; ++c) {
            for (qint32 r = r0; r <= r1; ++r) {
                if (const Cell *cell = m_cells.value(lookupKey(c, r), nullptr)) {
                    for (const Entry &entry : cell->entries)
                        visit(entry);
                }
            }
        }
    }
    // Every entry forRect offers, each once, in the order of their values.
    QVector<Entry> candidates(const QRectF &rect) const
    {
        QVector<Entry> found;
        forRect(rect, [&found](const Entry &entry) { found.append(entry); });
        // Sorting drops the repeats for less than a set of the thousands found costs.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    void clear()
    {
        qDeleteAll(m_cellList);
        m_cellList.clear();
        m_cells.clear();
        m_aside.clear();
    }

private:
    double clamp(double c) const { return std::min(m_reach, std::max(-m_reach, c)); }
    bool range(const QRectF &rect, qint32 &c0, qint32 &r0, qint32 &c1, qint32 &r1) const
    {
        const QRectF r = rect.normalized();
        if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top()) ||
            !std::isfinite(r.bottom()))
            return false;
        c0 = columnOf(clamp(r.left()));
        c1 = columnOf(clamp(r.right()));
        r0 = columnOf(clamp(r.top()));
        r1 = columnOf(clamp(r.bottom()));
        return true;
    }
    bool tooMany(qint32 c0, qint32 r0, qint32 c1, qint32 r1) const
    {
        return m_mostCells > 0 && qint64(c1 - c0 + 1) * qint64(r1 - r0 + 1) > m_mostCells;
    }
    bool inRange(const Cell *cell, qint32 c0, qint32 r0, qint32 c1, qint32 r1) const
    {
        const qint32 c = qint32(cell->key >> 32), r = qint32(quint32(quint64(cell->key)));
        return c >= c0 && c <= c1 && r >= r0 && r <= r1;
    }
    Cell *cellMade(qint32 column, qint32 row)
    {
        const qint64 key = keyFor(column, row);
        Cell *&cell = m_cells[lookupKey(column, row)];
        if (!cell) {
            cell = new Cell(key, QRectF(column * m_cell, row * m_cell, m_cell, m_cell));
            m_cellList.append(cell);
        }
        return cell;
    }

    double m_cell;
    qint64 m_mostCells;
    double m_reach;
    QHash<quint64, Cell *> m_cells;
    QVector<Cell *> m_cellList;
    QVector<Entry> m_aside;
};
