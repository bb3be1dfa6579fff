#pragma once

#include "svg/context/CSVGRect.h"

#include <QObject>
#include <QVector>

class CSVGElement;

// One square of the document's spatial grid: the rendered shapes over it, in document order.
class CSVGGridCell
{
public:
    CSVGGridCell(qint64 cellKey, const CSVGRect &cellRect) : key(cellKey), rect(cellRect) {}
    CSVGGridCell(const CSVGGridCell &) = delete;
    CSVGGridCell &operator=(const CSVGGridCell &) = delete;

    // Left edge in the high 32 bits, top edge in the low 32 bits.
    static qint64 keyFor(qint32 left, qint32 top)
    {
        return static_cast<qint64>((static_cast<quint64>(static_cast<quint32>(left)) << 32) |
                                   static_cast<quint32>(top));
    }

    bool changed = false;
    qint64 key = 0;
    CSVGRect rect;
    QVector<CSVGElement *> elements;
};
