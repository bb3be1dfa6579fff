#include "IntersectionCheckQueue.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "geometry/FlattenedOutlines.h"
#include "geometry/IntersectionSearch.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The longest a slice of the outlines' copy holds the window.
constexpr qint64 kSliceNs = 8 * 1000 * 1000;
// Marks published in one turn of the loop at most: each repaints its piece. The
// next turn takes fewer when a turn took longer than kPublishTurnNs (complex
// pieces, a busy machine), never fewer than kPublishLeast.
constexpr int kPublishBatch = 2000;
constexpr int kPublishLeast = 200;
constexpr qint64 kPublishTurnNs = 8 * 1000 * 1000;
// More changed pieces than this share of all: the whole drawing is checked anew.
constexpr int kWholeCheckShare = 2;

QHash<const CSVGDocument *, IntersectionCheckQueue *> &queues()
{
    static QHash<const CSVGDocument *, IntersectionCheckQueue *> all;
    return all;
}

} // namespace

struct IntersectionCheckQueue::Job
{
    // Taken on the window's thread.
    QVector<IntersectionPiece> pieces; // id, and the rectangle of an unchanged piece
    std::vector<QPainterPath> sources; // the outlines as the document holds them
    std::vector<int> changed;
    std::vector<char> isChanged;
    std::shared_ptr<const SeenPieces> before;
    QRectF page;
    double threshold = 0;
    int next = 0; // the next child of the root to take
    std::atomic<bool> cancelled{false};

    // The document's marks when the outlines were taken.
    QSet<QString> baseline;

    // Made on the pooled thread: the marks to add and to take away.
    QSet<QString> marked;
    QVector<QString> added, removed;
    std::shared_ptr<const SeenPieces> seen;
    // The outer outlines the check tests, flattened; gone when the check is.
    std::unique_ptr<FlattenedOutlines> flat;

    // Reads the outlines and ids the window's thread shares with it, and frees
    // none of them: the window's thread may free them once it learns the check
    // is over, and not before.
    void run();
    void prepare(int i);
};

void IntersectionCheckQueue::Job::prepare(int i)
{
    IntersectionPiece &p = pieces[i];
    // Only the outer outline counts: a hole is never a piece on a piece.
    const QPolygonF outer = CSVGElementShape::largestPolygon(sources[size_t(i)], threshold);
    QPainterPath outline;
    outline.addPolygon(outer);
    p.rect = outline.boundingRect();
    // Kept apart from the heap, which would keep its memory after the check.
    flat->set(i, outer);
}

void IntersectionCheckQueue::Job::run()
{
    if (cancelled.load(std::memory_order_relaxed))
        return;
    const int n = pieces.size();
    flat = std::make_unique<FlattenedOutlines>(n);
    const FlattenedOutlines &outlines = *flat;
    const CSVGUtils::OutlineOf outlineOf = [&outlines](int i) { return outlines.path(i); };
    // A piece seen before under another id, or two pieces under one id: the
    // marks go by id, so the whole drawing is checked.
    bool whole = !before || int(changed.size()) * kWholeCheckShare > n;
    std::vector<char> wasMarked(size_t(n), 0);
    std::vector<QRectF> vacated;
    if (!whole) {
        QSet<QString> ids;
        ids.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QString &id = pieces[i].id;
            if (ids.contains(id)) {
                whole = true;
                break;
            }
            ids.insert(id);
            auto it = before->constFind(id);
            if (it == before->constEnd())
                continue;
            wasMarked[size_t(i)] = it->marked;
            if (isChanged[size_t(i)])
                vacated.push_back(it->rect);
        }
        if (!whole) {
            for (auto it = before->constBegin(); it != before->constEnd(); ++it)
                if (!ids.contains(it.key()))
                    vacated.push_back(it->rect);
        }
    }
    std::vector<char> mark(size_t(n), 0);
    if (whole) {
        for (int i = 0; i < n; ++i) {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            prepare(i);
        }
        const std::set<QString> found = CSVGUtils::findIntersectingPieces(pieces, page, false, &cancelled, outlineOf);
        for (int i = 0; i < n; ++i)
            mark[size_t(i)] = found.count(pieces[i].id) ? 1 : 2;
    } else {
        for (int i : changed)
            prepare(i);
        const std::vector<char> state = CSVGUtils::recheckPieces(
            pieces, page, changed, vacated, wasMarked, [this](int i) { prepare(i); }, &cancelled, outlineOf);
        for (int i = 0; i < n; ++i)
            mark[size_t(i)] = state[size_t(i)] ? state[size_t(i)] : (wasMarked[size_t(i)] ? 1 : 2);
    }
    // The flattened outlines go back to the system at once.
    flat.reset();
    if (cancelled.load(std::memory_order_relaxed))
        return;
    auto next = std::make_shared<SeenPieces>();
    next->reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool on = mark[size_t(i)] == 1;
        if (on)
            marked.insert(pieces[i].id);
        next->insert(pieces[i].id, Seen{sources[size_t(i)], pieces[i].rect, on});
    }
    seen = std::move(next);
    for (const QString &id : qAsConst(marked))
        if (!baseline.contains(id))
            added.append(id);
    for (const QString &id : qAsConst(baseline))
        if (!marked.contains(id))
            removed.append(id);
}

IntersectionCheckQueue *IntersectionCheckQueue::of(CSVGDocument *document)
{
    if (IntersectionCheckQueue *q = find(document))
        return q;
    return new IntersectionCheckQueue(document);
}

IntersectionCheckQueue *IntersectionCheckQueue::find(const CSVGDocument *document)
{
    return queues().value(document, nullptr);
}

IntersectionCheckQueue::IntersectionCheckQueue(CSVGDocument *document) : QObject(document), m_document(document)
{
    queues().insert(document, this);
}

IntersectionCheckQueue::~IntersectionCheckQueue()
{
    // The worker, going first, lets the check stop and joins its thread.
    if (m_running)
        m_running->cancelled = true;
    queues().remove(m_document);
}

void IntersectionCheckQueue::cancel()
{
    if (m_running)
        m_running->cancelled = true;
    m_running.reset();
    m_snapshot.reset();
    m_publishing.reset();
    if (m_seen)
        dropOnWorker(std::move(m_seen));
    m_seen.reset();
}

void IntersectionCheckQueue::post()
{
    if (m_running)
        m_running->cancelled = true;
    m_running.reset();
    m_publishing.reset();
    auto job = std::make_shared<Job>();
    job->before = m_seen;
    m_snapshot = job;
    if (!m_sliceQueued) {
        m_sliceQueued = true;
        QTimer::singleShot(0, this, &IntersectionCheckQueue::takeSlice);
    }
}

void IntersectionCheckQueue::takeSlice()
{
    m_sliceQueued = false;
    Job *job = m_snapshot.get();
    if (!job)
        return;
    CSVGElement *root = m_document->rootElement();
    if (!root) {
        m_snapshot.reset();
        return;
    }
    if (job->next == 0) {
        // An edit that posts the check may leave the scene to follow on the next
        // turn of the loop, as it did when the check ran there.
        if (m_document->isSceneDirty())
            m_document->emitChanged();
        if (m_snapshot.get() != job)
            return;
        job->page = m_document->pageRect();
        job->baseline = qAsConst(*m_document).intersectingIds();
        job->threshold = CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble();
        // Another page or flattening changes pieces whose outlines stayed: all anew.
        if (job->page != m_seenPage || job->threshold != m_seenThreshold)
            job->before.reset();
        job->pieces.reserve(root->childCount());
        job->sources.reserve(size_t(root->childCount()));
    }
    const QVector<CSVGElement *> &children = root->children();
    const SeenPieces *before = job->before.get();
    QElapsedTimer timer;
    timer.start();
    for (; job->next < children.size(); ++job->next) {
        if ((job->next & 255) == 255 && timer.nsecsElapsed() > kSliceNs) {
            m_sliceQueued = true;
            QTimer::singleShot(0, this, &IntersectionCheckQueue::takeSlice);
            return;
        }
        CSVGElement *child = children[job->next];
        CSVGElementShape *shape = child->toShape();
        if (!shape || !child->isShape() || child->isTearLine())
            continue;
        IntersectionPiece p;
        p.id = child->getId();
        QPainterPath outline = shape->transformedPath();
        bool changed = true;
        if (before) {
            auto it = before->constFind(p.id);
            if (it != before->constEnd() && it->source == outline) {
                changed = false;
                p.rect = it->rect;
                // The same outline: keep the one the check saw, shared.
                outline = it->source;
            }
        }
        if (changed)
            job->changed.push_back(job->pieces.size());
        job->isChanged.push_back(changed);
        job->pieces.append(std::move(p));
        job->sources.push_back(std::move(outline));
    }
    start();
}

void IntersectionCheckQueue::start()
{
    std::shared_ptr<Job> job = std::move(m_snapshot);
    m_running = job;
    m_worker.post([this, job]() mutable -> BackgroundWorker::Reply {
        job->run();
        // Back on the window's thread, which frees nothing the check read before
        // it learns the check is over.
        return [this, job = std::move(job)]() mutable { finish(std::move(job)); };
    });
}

template <typename T>
void IntersectionCheckQueue::dropOnWorker(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    m_worker.post([held = std::move(held)]() mutable -> BackgroundWorker::Reply {
        held.reset();
        return {};
    });
}

void IntersectionCheckQueue::finish(std::shared_ptr<Job> job)
{
    if (job != m_running || job->cancelled.load()) {
        dropOnWorker(std::move(job));
        return;
    }
    m_running.reset();
    // The old outlines are let go away from the window.
    if (m_seen)
        dropOnWorker(std::move(m_seen));
    m_seen = std::move(job->seen);
    m_seenPage = job->page;
    m_seenThreshold = job->threshold;
    auto marks = std::make_shared<MarksToFlip>();
    // Marks changed since the outlines were taken (a check run at once): the
    // difference is taken again here.
    const CSVGDocument &document = *m_document;
    if (document.intersectingIds() != job->baseline) {
        const QSet<QString> &now = document.intersectingIds();
        for (const QString &id : qAsConst(job->marked))
            if (!now.contains(id))
                marks->added.append(id);
        for (const QString &id : now)
            if (!job->marked.contains(id))
                marks->removed.append(id);
    } else {
        marks->added = std::move(job->added);
        marks->removed = std::move(job->removed);
    }
    // The job's copies of the whole drawing (outlines, id sets) are freed away
    // from the window too.
    dropOnWorker(std::move(job));
    // The marks' set takes its final size now, not in rehashes along the turns.
    const int grown = document.intersectingIds().size() + marks->added.size();
    if (grown > document.intersectingIds().capacity())
        m_document->reserveIntersectingIds(grown);
    m_publishing = std::move(marks);
    publish(m_publishing);
}

void IntersectionCheckQueue::publish(const std::shared_ptr<MarksToFlip> &marks)
{
    if (marks != m_publishing)
        return;
    // A few thousand marks a turn: each turn repaints the pieces it flips.
    QElapsedTimer turn;
    turn.start();
    QVector<QString> off, on;
    const int batch = m_publishBatch;
    const int takeOff = std::min(batch, int(marks->removed.size()));
    off.reserve(takeOff);
    for (int i = 0; i < takeOff; ++i)
        off.append(marks->removed.takeLast());
    const int putOn = std::min(batch - takeOff, int(marks->added.size()));
    on.reserve(putOn);
    for (int i = 0; i < putOn; ++i)
        on.append(marks->added.takeLast());
    const bool done = marks->added.isEmpty() && marks->removed.isEmpty();
    if (done)
        m_publishing.reset();
    m_document->flipIntersectingIds(off, on);
    // The next turn's share in proportion to this one's time.
    const qint64 took = std::max<qint64>(1, turn.nsecsElapsed());
    if (off.size() + on.size() == batch)
        m_publishBatch = int(std::clamp<qint64>(qint64(batch) * kPublishTurnNs / took, kPublishLeast, kPublishBatch));
    // The document's other followers learn of the marks once, at the end.
    if (done)
        m_document->emitChanged();
    if (!done && marks == m_publishing)
        QTimer::singleShot(0, this, [this, marks]() { publish(marks); });
}
