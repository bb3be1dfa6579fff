#pragma once

#include "PackedOutline.h"

#include <QPainterPath>

// A painter path that one painting thread writes the outline of each shape it paints
// into: an outline of the same element kinds and fill rule as the one before is written
// over that one's points, so painting a drawing of like shapes builds no path per shape.
class OutlineScratch
{
public:
    const QPainterPath &write(const PackedOutline &outline)
    {
        outline.writeInto(m_path, m_written);
        m_written = outline;
        return m_path;
    }
    // An outline that is not packed: held as it is, shared.
    const QPainterPath &hold(const QPainterPath &path)
    {
        m_path = path;
        m_written = PackedOutline();
        return m_path;
    }
    const QPainterPath &path() const { return m_path; }

private:
    QPainterPath m_path;
    // The outline m_path holds, shared; null when it holds one that was not packed.
    PackedOutline m_written;
};
