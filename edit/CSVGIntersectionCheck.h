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
    // Queues a check. The plain one runs off the window's thread, checks again
    // only what changed since the last one, and publishes its marks when done; a
    // later post or a check run now cancels it. The optimized one is queued on
    // the document's thread.
    static void postIntersectionCheck(CSVGDocument *document, bool optimized);
    // Whether a posted plain check has not published its marks yet.
    static bool isCheckPending(const CSVGDocument *document);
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
