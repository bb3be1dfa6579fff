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
// Pieces taken between two reads of the clock: one piece may be slow to outline.
constexpr int kPiecesPerClockRead = 16;
// Marks published in one turn of the loop at most (each repaints its piece), and
// the longest a turn goes on flipping; the clock is read after every few flips.
constexpr int kPublishBatch = 2000;
constexpr qint64 kPublishTurnNs = 8 * 1000 * 1000;
constexpr int kFlipsPerClockRead = 16;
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
    // Made room for on the worker, so that the window's thread touches no fresh
    // memory while it fills them in its slices.
    QVector<QString> ids;
    std::vector<HeldOutline> sources; // the outlines as the document holds them
    std::vector<char> isChanged;
    int taken = 0; // pieces filled in
    int next = 0; // the next child of the root to take
    std::shared_ptr<const SeenPieces> before;
    QRectF page;
    double threshold = 0;
    std::atomic<bool> cancelled{false};

    // The document's marks when the outlines were taken, and their count of changes
    // then; the worker lets go of its copy, so that the first flip copies no set.
    QSet<QString> baseline;
    quint64 baselineChanges = 0;

    // Made on the worker: the pieces, the marks to add and to take away.
    QVector<IntersectionPiece> pieces; // id, and the rectangle of an unchanged piece
    std::vector<int> changed;
    QSet<QString> marked;
    QVector<QString> added, removed;
    // The baseline with room for the marks added, when they grow it: the window's
    // thread takes it in place of the document's set, which makes no room itself.
    QSet<QString> grown;
    std::shared_ptr<const SeenPieces> seen;
    // The outer outlines the check tests, flattened; gone when the check is.
    std::unique_ptr<FlattenedOutlines> flat;

    void makeRoom(int count);
    // Reads the outlines and ids the window's thread shares with it, and frees
    // none of them: the window's thread may free them once it learns the check
    // is over, and not before.
    void run();
    void check();
    void takePieces();
    void prepare(int i);
};

void IntersectionCheckQueue::Job::makeRoom(int count)
{
    ids.resize(count);
    sources.resize(size_t(count));
    isChanged.resize(size_t(count), 0);
}

void IntersectionCheckQueue::Job::takePieces()
{
    ids.resize(taken);
    sources.resize(size_t(taken));
    isChanged.resize(size_t(taken));
    pieces.resize(taken);
    for (int i = 0; i < taken; ++i) {
        IntersectionPiece &p = pieces[i];
        p.id = ids[i];
        if (isChanged[size_t(i)]) {
            changed.push_back(i);
            continue;
        }
        // The window's thread found it unchanged in what the last check saw.
        p.rect = before->value(p.id).rect;
    }
}

void IntersectionCheckQueue::Job::prepare(int i)
{
    IntersectionPiece &p = pieces[i];
    // Only the outer outline counts: a hole is never a piece on a piece.
    const QPolygonF outer = CSVGElementShape::largestPolygon(sources[size_t(i)].path(), threshold);
    QPainterPath outline;
    outline.addPolygon(outer);
    p.rect = outline.boundingRect();
    // Kept apart from the heap, which would keep its memory after the check.
    flat->set(i, outer);
}

void IntersectionCheckQueue::Job::run()
{
    check();
    baseline = QSet<QString>();
}

void IntersectionCheckQueue::Job::check()
{
    if (cancelled.load(std::memory_order_relaxed))
        return;
    takePieces();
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
    const int size = baseline.size() + added.size();
    if (!added.isEmpty() && size > baseline.capacity()) {
        grown = baseline;
        grown.reserve(size);
    }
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
    CSVGElement *root = m_document->rootElement();
    if (!root) {
        m_snapshot.reset();
        return;
    }
    auto job = std::make_shared<Job>();
    job->before = m_seen;
    m_snapshot = job;
    // The edit's shapes reach the scene on the next turn, as they did when the first
    // slice ran there, not once the worker, perhaps still ending a cancelled check,
    // has made the room.
    if (!m_sceneFollowQueued) {
        m_sceneFollowQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_sceneFollowQueued = false;
            followScene();
        });
    }
    // The worker makes the room; its reply takes the first slice.
    const int count = root->childCount();
    m_worker.post([this, job, count]() mutable -> BackgroundWorker::Reply {
        job->makeRoom(count);
        return [this, job = std::move(job)]() mutable {
            takeSlice(job);
            dropOnWorker(std::move(job));
        };
    });
}

void IntersectionCheckQueue::followScene()
{
    if (m_document->isSceneDirty())
        m_document->emitChanged();
}

void IntersectionCheckQueue::takeSlice(const std::shared_ptr<Job> &held)
{
    Job *job = held.get();
    if (m_snapshot.get() != job) {
        // What a later post left behind is freed away from the window.
        dropOnWorker(held);
        return;
    }
    CSVGElement *root = m_document->rootElement();
    if (!root) {
        m_snapshot.reset();
        dropOnWorker(held);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    if (job->next == 0) {
        // The check reads the scene an edit made since the post followed.
        followScene();
        if (m_snapshot.get() != job) {
            dropOnWorker(held);
            return;
        }
        job->page = m_document->pageRect();
        job->baseline = qAsConst(*m_document).intersectingIds();
        job->baselineChanges = m_document->intersectingChanges();
        job->threshold = CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble();
        // Another page or flattening changes pieces whose outlines stayed: all anew.
        if (job->page != m_seenPage || job->threshold != m_seenThreshold)
            job->before.reset();
    }
    const QVector<CSVGElement *> &children = root->children();
    const SeenPieces *before = job->before.get();
    for (int read = 0; job->next < children.size(); ++job->next) {
        if (++read == kPiecesPerClockRead) {
            read = 0;
            if (timer.nsecsElapsed() > kSliceNs) {
                QTimer::singleShot(0, this, [this, held]() { takeSlice(held); });
                return;
            }
        }
        CSVGElement *child = children[job->next];
        CSVGElementShape *shape = child->toShape();
        if (!shape || !child->isShape() || child->isTearLine())
            continue;
        QString id = child->getId();
        HeldOutline outline = shape->transformedOutline();
        bool changed = true;
        if (before) {
            auto it = before->constFind(id);
            if (it != before->constEnd() && it->source == outline) {
                changed = false;
                // The same outline: keep the one the check saw, shared.
                outline = it->source;
            }
        }
        // More children than when the room was made (none posted since): rare.
        if (job->taken == job->ids.size())
            job->makeRoom(std::max(16, job->taken * 2));
        const size_t k = size_t(job->taken++);
        job->ids[int(k)] = std::move(id);
        job->sources[k] = std::move(outline);
        job->isChanged[k] = changed;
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
    if (document.intersectingChanges() != job->baselineChanges) {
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
        // The same marks with their room made on the worker; the set they were in
        // goes with the job.
        if (job->grown.capacity() > document.intersectingIds().capacity())
            job->grown = m_document->exchangeIntersectingIds(std::move(job->grown));
    }
    // The job's copies of the whole drawing (outlines, id sets) are freed away
    // from the window too.
    dropOnWorker(std::move(job));
    // The marks' set takes its final size now, not in rehashes along the turns (here
    // only when the marks changed meanwhile).
    const int grown = document.intersectingIds().size() + marks->added.size();
    if (grown > document.intersectingIds().capacity())
        m_document->reserveIntersectingIds(grown);
    // The first flips wait for the next turn: this one made the room.
    m_publishing = std::move(marks);
    QTimer::singleShot(0, this, [this, marks = m_publishing]() { publish(marks); });
}

void IntersectionCheckQueue::publish(const std::shared_ptr<MarksToFlip> &marks)
{
    if (marks != m_publishing)
        return;
    // Each flip repaints its piece: a turn flips a few at a time until its time or
    // its share is used up, however slow the pieces or the machine.
    QElapsedTimer turn;
    turn.start();
    int flipped = 0;
    bool done = false;
    while (!done) {
        QVector<QString> off, on;
        const int takeOff = std::min(kFlipsPerClockRead, int(marks->removed.size()));
        off.reserve(takeOff);
        for (int i = 0; i < takeOff; ++i)
            off.append(marks->removed.takeLast());
        const int putOn = std::min(kFlipsPerClockRead - takeOff, int(marks->added.size()));
        on.reserve(putOn);
        for (int i = 0; i < putOn; ++i)
            on.append(marks->added.takeLast());
        done = marks->added.isEmpty() && marks->removed.isEmpty();
        if (done)
            m_publishing.reset();
        m_document->flipIntersectingIds(off, on);
        flipped += takeOff + putOn;
        // A follower of the flips posted a check anew: this publish is over.
        if (!done && marks != m_publishing)
            return;
        if (flipped >= kPublishBatch || turn.nsecsElapsed() > kPublishTurnNs)
            break;
    }
    // The document's other followers learn of the marks once, at the end.
    if (done) {
        m_document->emitChanged();
        return;
    }
    QTimer::singleShot(0, this, [this, marks]() { publish(marks); });
}
