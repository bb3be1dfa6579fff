/*
 * Copies polygon points into one growing arena and rebuilds painter paths from them.
 */
#include "FlattenedOutlines.h"

#include <algorithm>
#include <type_traits>

namespace {

// The first block asked of the system; later ones grow from it.
constexpr std::size_t kFirstBlockBytes = 1 << 20;

} // namespace

static_assert(std::is_trivially_copyable<QPointF>::value, "points are copied as bytes");

// The run table lives in the arena too, so it must be destroyed first; a negative count gives no
// runs.
FlattenedOutlines::FlattenedOutlines(int count)
    : m_arena(kFirstBlockBytes, &m_system), m_runs(std::size_t(std::max(0, count)), Run{}, &m_arena)
{
}

void FlattenedOutlines::set(int i, const QPolygonF &polygon)
{
    Run &run = m_runs.at(std::size_t(i));
    // Cleared first, so an empty polygon or failed allocation leaves no points.
    run = Run{};
    if (polygon.isEmpty())
        return;
    // The arena reclaims nothing singly: replaced points keep their memory until the store is
    // destroyed.
    auto *points = static_cast<QPointF *>(m_arena.allocate(sizeof(QPointF) * std::size_t(polygon.size()), alignof(QPointF)));
    std::copy(polygon.cbegin(), polygon.cend(), points);
    run.points = points;
    run.count = polygon.size();
}

QPainterPath FlattenedOutlines::path(int i) const
{
    QPainterPath path;
    const Run &run = m_runs.at(std::size_t(i));
    if (run.count == 0)
        return path;
    QPolygonF polygon(run.count);
    // Copied out, so the path may outlive the store.
    std::copy(run.points, run.points + run.count, polygon.begin());
    path.addPolygon(polygon);
    return path;
}
