/*
 * Finds the top-level shapes that intersect and stores their ids in the document. Plain checks are
 * posted to the document's IntersectionCheckQueue, while optimized ones run through
 * checkIntersection, either at once or from the event loop. One stop flag and one mutex serve all
 * documents: raising the flag signals a search under way, and the mutex lets only one
 * checkIntersection run at a time.
 */
#include "CSVGIntersectionCheck.h"

#include "IntersectionCheckQueue.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "geometry/IntersectionSearch.h"
#include "geometry/WarningPrompter.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <vector>

// A function-local static, created on first use and shared by all documents.
std::atomic<bool> &CSVGIntersectionCheck::stopFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

QMutex &CSVGIntersectionCheck::mutex()
{
    static QMutex m;
    return m;
}

void CSVGIntersectionCheck::postIntersectionCheck(CSVGDocument *document, bool optimized)
{
    if (!document || !document->rootElement())
        return;
    if (!optimized) {
        IntersectionCheckQueue::of(document)->post();
        return;
    }
    // Raised now rather than in the queued call, so that a search already running gets the signal
    // without waiting for the event loop.
    stopFlag() = true;
    // The document may be deleted before the queued call runs; the guard is then null and the
    // check is skipped.
    QPointer<CSVGDocument> guard(document);
    QMetaObject::invokeMethod(
        document,
        [guard, optimized]() {
            if (guard)
                checkIntersection(guard, optimized);
        },
        Qt::QueuedConnection);
}

// Runs the check before returning, in the caller's thread, after signalling any search under way.
void CSVGIntersectionCheck::checkIntersectionOptimized(CSVGDocument *document, bool optimized)
{
    if (!document || !document->rootElement())
        return;
    stopFlag() = true;
    checkIntersection(document, optimized);
}

void CSVGIntersectionCheck::checkIntersection(CSVGDocument *document, bool optimized)
{
    CSVGElement *root = document ? document->rootElement() : nullptr;
    if (!root)
        return;
    // The marks found here stand: a check under way would publish older ones.
    if (IntersectionCheckQueue *queue = IntersectionCheckQueue::find(document))
        queue->cancel();
    // Held until the function returns, emitChanged included. QMutex is not recursive, so a slot
    // called directly from that signal must not start another check here.
    QMutexLocker lock(&mutex());

    QVector<IntersectionPiece> pieces;
    pieces.reserve(root->childCount());
    // The outlines the optimized check tests pair by pair, as the drawing holds them:
    // built when tested, not held built for every piece of the drawing at once.
    std::vector<HeldOutline> held;
    for (CSVGElement *child : root->children()) {
        CSVGElementShape *shape = child->toShape();
        // Skipped before anything is appended, which keeps pieces and held in step: entry i of
        // both belongs to the same shape.
        if (!shape || !child->isShape() || child->isTearLine())
            continue;
        IntersectionPiece p;
        p.id = child->getId();
        HeldOutline kept = shape->transformedOutline();
        const QPainterPath outline = kept.path();
        p.outer = CSVGElementShape::largestPolygon(outline);
        if (optimized) {
            p.rect = outline.boundingRect();
            held.push_back(std::move(kept));
        } else {
            // The plain check uses only the largest polygon as the outline, and its box, instead
            // of the full path.
            p.outline.addPolygon(p.outer);
            p.rect = p.outline.boundingRect();
        }
        pieces.append(p);
    }
    // Cleared only with the lock held, so a check still waiting for the mutex cannot withdraw the
    // stop signal meant for the one that is searching.
    stopFlag() = false;
    document->intersectingIds().clear();

    QElapsedTimer timer;
    timer.start();
    if (!optimized)
        qDebug("begin CheckIntersection ");
    else if (!pieces.isEmpty())
        qDebug("begin CheckIntersection (optimized)");
    // The lambda refers to held, which outlives the call; each outline path is built when the
    // search asks for it.
    const std::set<QString> found =
        CSVGUtils::findIntersectingPieces(pieces, document->pageRect(), optimized, &stopFlag(),
                                          optimized ? CSVGUtils::OutlineOf([&held](int i) { return held[size_t(i)].path(); })
                                                    : CSVGUtils::OutlineOf());
    for (const QString &id : found)
        document->intersectingIds().insert(id);
    if (!optimized || !pieces.isEmpty())
        qDebug("CheckIntersection time used: %lld", static_cast<long long>(timer.elapsed()));
    document->emitChanged();
}

// Looks only at the queue; an optimized check waiting in the event loop is not counted. A document
// without a queue has nothing pending.
bool CSVGIntersectionCheck::isCheckPending(const CSVGDocument *document)
{
    const IntersectionCheckQueue *queue = IntersectionCheckQueue::find(document);
    return queue && queue->isBusy();
}

// Only the bounding box of the outline is compared with the page.
bool CSVGIntersectionCheck::crossesPageBorder(CSVGDocument *document, const QPainterPath &outline)
{
    return CSVGUtils::crossesPageBorder(outline.boundingRect(), document->pageRect());
}

// A null element counts as inside, but an element that is not a shape counts as outside.
bool CSVGIntersectionCheck::isInsidePage(CSVGDocument *document, CSVGElement *element)
{
    if (!element)
        return true;
    CSVGElementShape *shape = element->toShape();
    if (!shape)
        return false;
    CSVGRect page;
    page.fromQRectF(document->pageRect());
    return page.contains(shape->bounds());
}

