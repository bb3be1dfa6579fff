#pragma once

#include <QPainterPath>

#include <atomic>

class CSVGDocument;
class CSVGElement;
class QMutex;

// Finds the pieces (top-level shapes that are not tear lines) that overlap
// one another, are degenerate or cross the page border, and records their
// ids in the document's intersecting ids.
class CSVGIntersectionCheck
{
public:
    // Raises the stop flag and queues a check on the document's thread.
    static void postIntersectionCheck(CSVGDocument *document, bool optimized);
    // Raises the stop flag and runs a check now.
    static void checkIntersectionOptimized(CSVGDocument *document, bool optimized);
    // The check body; the result is the document's intersecting ids and its
    // changed() signal.
    static void checkIntersection(CSVGDocument *document, bool optimized);

    // True when the drawing may be cut; otherwise warns through the
    // installed WarningPrompter ("Some pieces has intersected!") and
    // returns false. No root: false without a warning.

    static bool crossesPageBorder(CSVGDocument *document, const QPainterPath &outline);
    static bool isInsidePage(CSVGDocument *document, CSVGElement *element);

    static std::atomic<bool> &stopFlag();
    static QMutex &mutex();
};
