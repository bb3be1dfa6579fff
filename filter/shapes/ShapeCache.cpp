#include "ShapeCache.h"

#include "filter/core/GGroup.h"
#include "BoundsMeet.h"
#include "GLine.h"

void ShapeCache::Set(GLine* line, GDomain* domain)
{
    Drop();
    m_group = new GGroup();
    m_group->SetDomain(domain);
    m_line = line;
    m_lineInGroup = m_group->AddTail(line) != nullptr;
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
    if (m_group) {
        m_group->Clear(true);
        delete m_group;
    }
    if (!m_lineInGroup)
        delete m_line;
    m_group = nullptr;
    m_line = nullptr;
    m_lineInGroup = false;
}

bool ShapeCache::Contains(GLine* line, const GPoint& pt) { return line && line->Contains(pt); }

void ShapeCache::MarkPoint(GLine* line, GPoint& pt)
{
    if (line)
        line->GetMarkPoint(pt);
    else
        pt = GPoint(0, 0, 0, kFullStrength);
}
