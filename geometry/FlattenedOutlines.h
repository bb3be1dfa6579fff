#pragma once

#include "MappedMemoryResource.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <memory_resource>
#include <vector>

// The flattened outlines of one overlap check, a polygon for each piece, kept as
// runs of points in memory of their own: a check over a large drawing holds
// hundreds of megabytes of them for a few seconds, and all of it goes back to
// the system with the store instead of staying in the C library's heap.
// Not for use from two threads at once.
class FlattenedOutlines
{
public:
    explicit FlattenedOutlines(int count);
    FlattenedOutlines(const FlattenedOutlines &) = delete;
    FlattenedOutlines &operator=(const FlattenedOutlines &) = delete;

    int count() const { return int(m_runs.size()); }
    // Keeps a copy of piece i's polygon in place of any it had.
    void set(int i, const QPolygonF &polygon);
    // Piece i's polygon as a path, as QPainterPath::addPolygon makes it; empty
    // when none was set.
    QPainterPath path(int i) const;

private:
    struct Run
    {
        const QPointF *points = nullptr;
        int count = 0;
    };

    MappedMemoryResource m_system;
    std::pmr::monotonic_buffer_resource m_arena;
    std::pmr::vector<Run> m_runs;
};
