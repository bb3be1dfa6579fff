/*
 * Holds the generated polyline of a shape in a private group, and answers crossing, inside and
 * mark-point questions through a polyline passed in. Set replaces whatever was held before.
 */
#include "ShapeCache.h"

#include "filter/core/GGroup.h"
#include "BoundsMeet.h"
#include "GLine.h"

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() { Drop(); }

void ShapeCache::Set(std::unique_ptr<GLine> line, GDomain* domain)
{
    Drop();
    m_group = std::make_unique<GGroup>();
    m_group->SetDomain(domain);
    m_line = line.get();
    // Ownership passes to the group only when AddTail accepts the line; otherwise m_strayLine
    // keeps it, and m_line points at it either way.
    if (m_group->AddTail(m_line))
        line.release();
    else
        m_strayLine = std::move(line);
}

void ShapeCache::SetHandingOut(std::unique_ptr<GLine> line, GDomain* domain, GGroup* target, GGraph** after)
{
    // The copy must be made first, since Set moves the line away.
    if (target)
        target->Adopt(std::make_unique<GLine>(*line), after);
    Set(std::move(line), domain);
}

int ShapeCache::Intersects(GLine* line, GGraph* other, int useOffset, const GVector& offset, GPoint* crossing)
{
    if (!line)
        return 0;
    if (!BoundsMeet(*line, *other, useOffset, offset))
        return 0;
    return line->Intersects(other, useOffset, offset, crossing);
}

void ShapeCache::Drop()
{
    if (m_group)
        m_group->Clear(true);
    m_group.reset();
    m_strayLine.reset();
    m_line = nullptr;
}

bool ShapeCache::Contains(GLine* line, const GPoint& pt) { return line && line->Contains(pt); }

void ShapeCache::MarkPoint(GLine* line, GPoint& pt)
{
    if (line)
        line->GetMarkPoint(pt);
    else
        pt = GPoint(0, 0, 0, kFullStrength);
}
