#pragma once

#include <QString>

// Small closed paths of lines and a curve (10 x 10 units on a 15-unit pitch, "p0",
// "p1", ...), perRow to a row; each lies inside one square of the document's index,
// as most paths of a drawing do. The memory tests count what such a path costs.
inline QString smallPathRows(int count, int perRow, const QString &attributes = QString())
{
    QString body;
    for (int i = 0; i < count; ++i) {
        const int x = (i % perRow) * 15 + 2, y = (i / perRow) * 15 + 2;
        body += QStringLiteral("<path id=\"p%1\" d=\"M%2 %3L%4 %3C%5 %3 %5 %6 %4 %6L%2 %7Z\"%8/>")
                    .arg(i)
                    .arg(x)
                    .arg(y)
                    .arg(x + 7)
                    .arg(x + 10)
                    .arg(y + 5)
                    .arg(y + 10)
                    .arg(attributes);
    }
    return body;
}
