/*
 * Sorts item pointers into square cells so that a search looks only at the cells its rectangle
 * reaches. Insertion, removal and search share cellRange, which turns a rectangle into cell
 * numbers or refuses it. Items with a refused rectangle go to m_everywhere, which each search
 * returns in full. The grid keeps no rectangles, so the caller has to remember the one each item
 * was inserted with.
 */
#include "ShapeItemGrid.h"
#include "svg/context/BitMixer.h"

#include <algorithm>
#include <cmath>

quint64 ShapeItemGrid::cellKey(int column, int row)
{
    // The casts to 32 bits stop a negative row from spreading its sign bits over the column's
    // half.
    return mixBits((quint64(quint32(column)) << 32) | quint32(row));
}

bool ShapeItemGrid::cellRange(const QRectF &rect, int &left, int &top, int &right, int &bottom)
{
    const QRectF r = rect.normalized();
    const double limit = 1e9;
    // Written as a negated "less than" so that NaN is refused too; the limit also keeps the
    // divided values within int.
    if (!(std::fabs(r.left()) < limit && std::fabs(r.right()) < limit && std::fabs(r.top()) < limit &&
          std::fabs(r.bottom()) < limit))
        return false;
    // Rounding down keeps negative coordinates in squares of their own: a rectangle from -10 to
    // 130 reaches columns -1 to 1.
    left = int(std::floor(r.left() / kCell));
    right = int(std::floor(r.right() / kCell));
    top = int(std::floor(r.top() / kCell));
    bottom = int(std::floor(r.bottom() / kCell));
    return qint64(right - left + 1) * qint64(bottom - top + 1) <= kMostCells;
}

void ShapeItemGrid::insert(CSVGGraphicsItem *item, const QRectF &rect)
{
    int left, top, right, bottom;
    if (!cellRange(rect, left, top, right, bottom)) {
        m_everywhere.insert(item);
        return;
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column)
            m_cells[cellKey(column, row)].append(item);
    }
}

// Needs the rectangle given to insert: with another, entries stay behind in the squares it misses,
// and later searches still return the item.
void ShapeItemGrid::remove(CSVGGraphicsItem *item, const QRectF &rect)
{
    int left, top, right, bottom;
    if (!cellRange(rect, left, top, right, bottom)) {
        m_everywhere.remove(item);
        return;
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            auto it = m_cells.find(cellKey(column, row));
            if (it == m_cells.end())
                continue;
            it->removeOne(item);
            // Dropping emptied squares keeps the walk over all cells in candidates short.
            if (it->isEmpty())
                m_cells.erase(it);
        }
    }
}

void ShapeItemGrid::clear()
{
    m_cells.clear();
    m_everywhere.clear();
}

QVector<CSVGGraphicsItem *> ShapeItemGrid::candidates(const QRectF &rect) const
{
    QVector<CSVGGraphicsItem *> found;
    for (CSVGGraphicsItem *item : m_everywhere)
        found.append(item);
    int left, top, right, bottom;
    if (!cellRange(rect, left, top, right, bottom)) {
        // A search over more squares than items walks the items instead.
        for (const QVector<CSVGGraphicsItem *> &cell : m_cells)
            found += cell;
    } else {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                auto it = m_cells.constFind(cellKey(column, row));
                if (it != m_cells.cend())
                    found += *it;
            }
        }
    }
    // An item reaching several squares is found in each: sorting drops the repeats for
    // less than a set of the thousands found costs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
