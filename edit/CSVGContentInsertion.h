#pragma once

#include <QPointF>
#include <QString>
#include <QTextCharFormat>

class CSVGDocument;
class CSVGElement;

// New content brought into a drawing as undo steps: a gradient or pattern
// fill given as SVG text, a PNG image given as base64 text, and a text with
// a character format.
class CSVGContentInsertion
{
public:
    // Imports the paint server into the root and, when the text held
    // exactly one element, fills the picked element (else the selection)
    // with it. Text that does not parse changes nothing.
    static void setFillUrl(CSVGDocument *document, const QString &svgText);

    // An "image" of the picture's natural size in millimetres at (0, 0),
    // selected. Data that does not decode inserts nothing.
    static void insertImage(CSVGDocument *document, const QString &base64Png);

    // A "text" element at position with the format's colour, size, family,
    // weight, slant and underline; added, then repaired, as two undo steps.
    static CSVGElement *insertFormattedText(CSVGDocument *document, const QString &text,
                                            const QTextCharFormat &format, const QPointF &position);
};
