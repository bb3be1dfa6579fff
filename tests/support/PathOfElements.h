#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QPainterPath>

#include <vector>

// A path of exactly the elements given, unchecked: read back from Qt's own stream,
// since building it through QPainterPath's calls would mend or refuse odd ones.
inline QPainterPath pathOfElements(const std::vector<QPainterPath::Element> &elements,
                                   Qt::FillRule fillRule = Qt::OddEvenFill)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << int(elements.size());
        for (const QPainterPath::Element &e : elements)
            out << int(e.type) << double(e.x) << double(e.y);
        out << int(0) << int(fillRule);
    }
    QDataStream in(bytes);
    QPainterPath path;
    in >> path;
    return path;
}
