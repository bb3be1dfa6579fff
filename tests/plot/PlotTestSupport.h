/*
 * Builds the drawings and files that the plot tests feed to the converter and to hp2xx.
 */
#pragma once

#include "tests/support/TempSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// An SVG drawing of width by height millimetres holding the given elements.
inline QByteArray svgPage(double width, double height, const QByteArray &body)
{
    // The viewBox repeats the size in millimetres, so one unit in the body is one millimetre.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
           + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(width) + "mm\" height=\""
           + QByteArray::number(height) + "mm\" viewBox=\"0 0 " + QByteArray::number(width) + ' '
           + QByteArray::number(height) + "\">\n" + body + "\n</svg>\n";
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The file closes on return, before a caller can pass its path to another program.
    return path;
}
