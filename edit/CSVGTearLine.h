#pragma once

#include <QList>

class CSVGDocument;
class CSVGElement;

// The tear line: one cut line around the pieces at the "Separation"
// distance, marked "tear_line"="true", so the film around them can be torn
// off after cutting. Neither creation nor removal is recorded for undo.
class CSVGTearLine
{
public:
    // True builds a tear line around the selected pieces (every piece when
    // nothing is selected) and returns the elements it added to the root;
    // false removes every tear line and returns nothing.
    static QList<CSVGElement *> createTearLine(CSVGDocument *document, bool create);

    // Removes every tear-line part at any depth in one pass; a group left
    // with nothing but tear-line parts goes whole.
    static void removeTearLines(CSVGDocument *document);

    // Removes only the given elements (what one creation added) that are
    // still in the drawing.
    static void removeTearLines(CSVGDocument *document, const QList<CSVGElement *> &added);
};
