/*
 * Adds up the polygon areas of the shapes directly below the document's root. run() collects the
 * outlines on its own thread, spreads flattening and summing over several threads that share one
 * locked total, then stores and emits the sum. An interruption request ends the loops early, and
 * the sum so far is still emitted.
 */
#include "plot/ConsumptionArea.h"

#include "geometry/CSVGUtils.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"
#include "svg/CSVGElementShape.h"

#include <QPainterPath>
#include <QReadWriteLock>
#include <QTransform>

#include <algorithm>
#include <thread>
#include <vector>

ConsumptionArea::ConsumptionArea(CSVGDocument *document, QObject *parent)
    : QThread(parent)
    , m_document(document)
{
}

double ConsumptionArea::polygonArea(const QPolygonF &polygon)
{
    if (polygon.isEmpty())
        return 0.0;
    double sum = 0.0;
    // Starting from the last point closes the polygon. For (0,0), (2,0), (2,3), (0,3) the terms
    // are 0, 0, 6 and 6, so the area is 12 / 2 = 6.
    QPointF p = polygon.last();
    for (const QPointF &q : polygon) {
        sum += p.x() * q.y() - q.x() * p.y();
        p = q;
    }
    return std::abs(sum) / 2.0;
}

void ConsumptionArea::run()
{
    m_total = 0.0;
    CSVGElement *root = m_document ? m_document->rootElement() : nullptr;
    const int n = root ? root->childCount() : 0;

    // Outlines are built here, one after the other: shapes may share cached
    // geometry (a "use" and its target), which threads must not build at once.
    std::vector<QPainterPath> paths;
    paths.reserve(size_t(n));
    for (int i = 0; i < n && !isInterruptionRequested(); ++i) {
        if (CSVGElementShape *shape = m_document->asShape(root->childAt(i)))
            paths.push_back(shape->transformedPath());
    }

    // The count may be reported as 0, hence the floor of 1. Above two, two are left free: 8 give
    // 6.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads > 2)
        threads -= 2;
    threads = std::min<unsigned>(threads, std::max<size_t>(1, paths.size()));
    QReadWriteLock lock;
    double total = 0.0;
    const auto work = [&](unsigned first) {
        // Each thread takes every threads-th outline: with 3 threads, thread 1 takes 1, 4, 7 and
        // so on.
        for (size_t i = first; i < paths.size() && !isInterruptionRequested(); i += threads) {
            for (const QPolygonF &polygon : CSVGUtils::flattenPath(paths[i], QTransform())) {
                const double area = polygonArea(polygon);
                QWriteLocker locked(&lock);
                total += area;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread &thread : pool)
        thread.join();
    m_total = total;
    emit totalArea(m_total);
}
