#pragma once

#include "geometry/PackedOutline.h"

#include <QPainterPath>

// A shape's outline where the drawing places it, as a check that runs beside the
// drawing holds it: the shape's packed outline itself, shared, when the shape stands
// where its outline was drawn, else the outline mapped there. Holding every piece of a
// drawing so costs what the pieces held themselves.
class HeldOutline
{
public:
    HeldOutline() = default;
    explicit HeldOutline(PackedOutline kept) : m_kept(std::move(kept)) {}
    explicit HeldOutline(QPainterPath placed) : m_placed(std::move(placed)) {}

    // Built anew from a packed outline on each call.
    QPainterPath path() const { return m_kept.isNull() ? m_placed : m_kept.path(); }
    // The same outline: the same packed points, or painter paths Qt finds equal.
    bool operator==(const HeldOutline &other) const
    {
        if (!m_kept.isNull() && !other.m_kept.isNull())
            return m_kept == other.m_kept;
        return path() == other.path();
    }
    bool operator!=(const HeldOutline &other) const { return !(*this == other); }

private:
    PackedOutline m_kept;
    QPainterPath m_placed;
};
