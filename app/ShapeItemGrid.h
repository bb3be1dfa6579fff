#pragma once

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QVector>

class CSVGGraphicsItem;

// The canvas's shape items by the squares of the drawing their rectangles reach,
// so that the items over a part of a drawing of many shapes are found without
// Qt's index, which costs seconds to build for 100,000 items and is rebuilt
// piecewise after every move of many.
class ShapeItemGrid
{
public:
    // Side of a square in document units.
    static constexpr double kCell = 128.0;
    // An item reaching more squares than this is looked at by every search.
    static constexpr qint64 kMostCells = 4096;

    void insert(CSVGGraphicsItem *item, const QRectF &rect);
    void remove(CSVGGraphicsItem *item, const QRectF &rect);
    void clear();
    // Every item whose rectangle may meet the given one, each once, in no order.
    QVector<CSVGGraphicsItem *> candidates(const QRectF &rect) const;
    // The key of a square. Qt hashes a 64-bit key by folding its halves, which
    // puts the squares of a page with their column and row side by side into a
    // few hundred buckets; the key is mixed first, one to one.
    static quint64 cellKey(int column, int row);

private:
    // The squares a rectangle reaches; false when there are too many or it is not finite.
    static bool cellRange(const QRectF &rect, int &left, int &top, int &right, int &bottom);

    QHash<quint64, QVector<CSVGGraphicsItem *>> m_cells;
    QSet<CSVGGraphicsItem *> m_everywhere;
};
