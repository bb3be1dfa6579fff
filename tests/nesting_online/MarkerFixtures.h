/*
 * Builds the small SVG drawings that the nesting tests submit: nestingParams packs the job
 * settings into text, and markerSvg sets that text on the root around the given child elements.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The "params" attribute of a marker drawing: Qt's binary JSON in Base64.
inline QByteArray nestingParams(int time, double spacing, int rotation, int length, int width)
{
    QJsonObject o;
    o.insert(QStringLiteral("time"), time);
    o.insert(QStringLiteral("spacing"), spacing);
    o.insert(QStringLiteral("rotation"), rotation);
    o.insert(QStringLiteral("length"), length);
    o.insert(QStringLiteral("width"), width);
    // toBinaryData is deprecated in Qt 5.15, so the warning is silenced for this call alone.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(o).toBinaryData().toBase64();
    QT_WARNING_POP
}

inline QByteArray markerSvg(const QByteArray &params, const QByteArray &children)
{
    // 500mm over 500 units makes one unit one millimetre. Nothing is escaped, so both arguments
    // must already be valid markup.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"300mm\" viewBox=\"0 0 500 300\" "
           "params=\"" + params + "\">" + children + "</svg>";
}
