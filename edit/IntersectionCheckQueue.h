#pragma once

#include <QHash>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVector>

#include "BackgroundWorker.h"
#include "geometry/HeldOutline.h"

#include <memory>

class CSVGDocument;

// The plain overlap check of one document, run off the window's thread. A post
// takes the pieces' outlines in slices of the event loop (each a few
// milliseconds), then the queue's own worker thread tests them and the marks
// (the document's intersecting ids) are published back on the window's thread. The next post
// cancels the one under way. After the first check only the pieces whose
// outline changed, and the marked pieces where they were, are tested again,
// against their neighbours.
class IntersectionCheckQueue : public QObject
{
public:
    // The document's queue, made on first use; it goes with the document.
    static IntersectionCheckQueue *of(CSVGDocument *document);
    // The document's queue if it has one.
    static IntersectionCheckQueue *find(const CSVGDocument *document);

    ~IntersectionCheckQueue() override;

    void post();
    // Stops the check under way, if any, and forgets what the last one found:
    // a check run elsewhere left other marks.
    void cancel();
    // Until the marks of the last post are published.
    bool isBusy() const { return m_snapshot != nullptr || m_running != nullptr || m_publishing != nullptr; }

    // A piece as the last check saw it: its outline (the document's own, shared),
    // its outer polygon's rectangle and whether it was marked.
    struct Seen
    {
        HeldOutline source;
        QRectF rect;
        bool marked = false;
    };
    using SeenPieces = QHash<QString, Seen>;
    struct Job;

private:
    // The marks a finished check still has to flip, a turn of the loop at a time.
    struct MarksToFlip
    {
        QVector<QString> added, removed;
    };

    explicit IntersectionCheckQueue(CSVGDocument *document);
    void takeSlice(const std::shared_ptr<Job> &job);
    // The scene an edit left to follow on the next turn of the loop, whatever the
    // worker is still busy with.
    void followScene();
    void start();
    // The check's reply, on the window's thread.
    void finish(std::shared_ptr<Job> job);
    void publish(const std::shared_ptr<MarksToFlip> &marks);
    // Hands the last reference the window's thread holds to the worker, which
    // frees the value there.
    template <typename T>
    void dropOnWorker(T value);

    CSVGDocument *m_document;
    std::shared_ptr<Job> m_snapshot;
    std::shared_ptr<Job> m_running;
    // What the last published check saw; never changed once published.
    std::shared_ptr<const SeenPieces> m_seen;
    // The page and the flattening the last published check used.
    QRectF m_seenPage;
    double m_seenThreshold = -1;
    std::shared_ptr<MarksToFlip> m_publishing;
    bool m_sceneFollowQueued = false;
    // Last, so that it goes first: its thread is joined before the rest goes.
    BackgroundWorker m_worker;
};
