#pragma once

#include <QString>

// Drawings whose cost used to double with each level of nesting; shared by the nesting
// tests and the nesting benchmark.
namespace NestingDrawings {

inline QString document(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "viewBox=\"0 0 400 400\">") +
        body + QStringLiteral("</svg>");
}

// Groups "g0" (outermost) to "g<depth-1>", each moved by translate(1,0), around the path
// "p" of box (0, 0, 10, 5).
inline QString nestedGroups(int depth)
{
    QString body;
    for (int i = 0; i < depth; ++i)
        body += QStringLiteral("<g id=\"g%1\" transform=\"translate(1,0)\">").arg(i);
    body += QStringLiteral("<path id=\"p\" d=\"M0 0 L10 0 L10 5 Z\"/>");
    for (int i = 0; i < depth; ++i)
        body += QStringLiteral("</g>");
    return document(body);
}

// In the definitions, level "L0" holds the unit square "p" and level "L<k>" two uses of
// level k - 1, the second moved right by the width of level k - 1; the use "top" shows the
// last level, which is 2^levels wide and draws 2^levels squares.
inline QString usePairs(int levels)
{
    QString defs = QStringLiteral("<defs><g id=\"L0\"><path id=\"p\" d=\"M0 0 L1 0 L1 1 Z\"/></g>");
    for (int k = 1; k <= levels; ++k) {
        defs += QStringLiteral("<g id=\"L%1\"><use xlink:href=\"#L%2\"/><use xlink:href=\"#L%2\" x=\"%3\"/></g>")
                    .arg(k)
                    .arg(k - 1)
                    .arg(1 << (k - 1));
    }
    defs += QStringLiteral("</defs>");
    return document(defs + QStringLiteral("<use id=\"top\" xlink:href=\"#L%1\"/>").arg(levels));
}

} // namespace NestingDrawings
