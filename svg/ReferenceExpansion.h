#pragma once

#include <QtGlobal>

class CSVGElement;

// What "use" references make of a drawing: every shape they show again is one more
// instance to measure and paint, and every reference one level deeper. A file can make
// a few kilobytes show a billion instances, or chain references thousands deep, so the
// references that would go beyond the limits are left out before anything is painted.
class ReferenceExpansion
{
public:
    struct Outcome {
        quint64 instances = 0; // elements the drawing shows once its references are followed
        quint64 shownAgain = 0; // of them, those shown through references
        int depth = 0;         // levels of its deepest instance
        int referencesLeftOut = 0;
    };

    // Leaves out, as few as it can and largest first, the references that would make top
    // show more than mostShownAgain elements through references or nest deeper than
    // deepest levels; also those that lead back into their own drawing.
    static Outcome limit(CSVGElement *top, int deepest, quint64 mostShownAgain);
    // Counts without changing anything.
    static Outcome measure(CSVGElement *top);
};
