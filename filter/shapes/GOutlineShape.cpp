/*
 * Answers a shape's drawing, hit, box and explode requests through one polyline generated on
 * demand. Outline() has the derived class build it with MakeOutline() and stores it in m_cache,
 * which is mutable so that const queries can fill it; later calls reuse that line or its group.
 * Setters, moves and rotations change a built outline in place, while DropOutline() discards it so
 * that the next query builds a new one.
 */
#include "GOutlineShape.h"

#include <cmath>

#include "filter/core/GGroup.h"
#include "GLine.h"
#include "LineTypeParams.h"
#include "ShowTextLabel.h"
#include "SizeLabel.h"

std::unique_ptr<GLine> GOutlineShape::NewOutlineLine() const
{
    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetColor(Color());
    line->SetProcess(Process());
    line->SetSelected(IsSelected());
    line->SetUnit(Unit());
    return line;
}

void GOutlineShape::ExplodeCachedOutline(GGroup* target, Position after) const
{
    if (!target || !m_cache.Line())
        return;
    auto copy = std::make_unique<GLine>(*m_cache.Line());
    copy->SetLayerId(LayerId());
    copy->SetProcess(Process());
    copy->SetSelected(IsSelected());
    copy->SetUnit(Unit());
    target->Adopt(std::move(copy), after);
}

// Returns false only for a valid shape that answers the mode but has no outline yet, so the caller
// must build one. An invalid shape counts as handled with nothing inserted.
bool GOutlineShape::ExplodeHandled(GGroup* target, Position after, ExplodeMode mode) const
{
    if (!IsValid())
        return true;
    if (!Answers(mode)) {
        if (target)
            target->Adopt(std::unique_ptr<GGraph>(Clone()), after);
        return true;
    }
    if (m_cache.Valid()) {
        ExplodeCachedOutline(target, after);
        return true;
    }
    return false;
}

void GOutlineShape::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    ExplodeOutline(target, after, mode);
}

void GOutlineShape::ExplodeOutline(GGroup* target, Position after, ExplodeMode mode) const
{
    if (ExplodeHandled(target, after, mode))
        return;
    // A null outline leaves the cache as it was, so a later call tries again.
    if (std::unique_ptr<GLine> line = MakeOutline())
        StoreOutline(std::move(line), target, after);
}

void GOutlineShape::StoreOutline(std::unique_ptr<GLine> line, GGroup* target, Position after) const
{
    // Must come before the next statement, which moves the line away.
    line->SetDomain(Domain());
    m_cache.SetHandingOut(std::move(line), Domain(), target, after);
}

void GOutlineShape::MoveOutline(double dx, double dy, double dz)
{
    // Only a built outline needs shifting; one built later starts from the shape's current
    // parameters. The derived class must therefore move its own points as well, or a rebuild would
    // land at the old place.
    if (m_cache.Valid())
        m_cache.Group()->Move(dx, dy, dz);
    InvalidateBoxes();
}

void GOutlineShape::RotateOutline(const GPoint& c, double angle)
{
    if (m_cache.Valid())
        m_cache.Group()->Rotate(c, angle);
    InvalidateBoxes();
}

void GOutlineShape::DropOutline()
{
    m_cache.Drop();
    // Zero marks the length as unmeasured for MeasureLabelLength(), so a rebuilt outline is
    // measured again.
    m_labelLength = m_labelArea = 0.0;
}

int GOutlineShape::HitOutline(const GPoint& pt, double tolerance, uint32_t& flags, GPoint* nearest) const
{
    GGroup* g = GetGeometry();
    if (!g)
        return 0;
    // The incoming flags value is ignored, and flags stays untouched when there is no geometry.
    uint32_t kind = 1;
    const int hit = g->HitTest(pt, tolerance, kind, nearest);
    flags = kind;
    return hit;
}

GLine* GOutlineShape::Outline() const
{
    // what Explode without a target and mask 2 builds
    if (!m_cache.Valid() && IsValid() && Answers(ExplodeMode::Flatten))
        if (std::unique_ptr<GLine> line = MakeOutline())
            StoreOutline(std::move(line), nullptr, nullptr);
    return m_cache.Line();
}

void GOutlineShape::BuildContour(GGroup* target, Position after, const void* params32)
{
    if (!IsValid() || !target || !params32)
        return;
    GLine* line = Outline();
    if (!line || !line->GetHeadPosition())
        return;
    target->Adopt(GLine::ContourCopy(*line, *this, *static_cast<const LineTypeParams*>(params32)), after);
}

void GOutlineShape::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid())
        return;
    if (GGroup* g = GetGeometry())
        g->DrawPreview(scale, dc, ox, oy, w, h);
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
    DrawSizeLabel(scale, dc, ox, oy, w, h);
}

void GOutlineShape::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                         int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t)
{
    if (GGroup* g = GetGeometry())
        g->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, 0);
    DrawShowTextOfDraw(*this, dc, origin, mapDc, memDc);
}

void GOutlineShape::MeasureLabelLength()
{
    // Works on an existing line only and never builds one. A stored 0.0 is measured, a stored 12.5
    // is kept.
    if (m_cache.Line() && std::fabs(m_labelLength) <= 1e-5)
        m_labelLength = m_cache.Line()->GetLength();
}

void GOutlineShape::DrawSizeLabel(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!SizeLabelSwitch() || !dc)
        return;
    SizeLabel::DrawAlongLine(dc, scale, ox, oy, w, h, *this, Outline(), m_labelLength, m_labelArea);
}

void GOutlineShape::SetDomain(GDomain* domain)
{
    // Stored even without an outline, because StoreOutline() reads it when one is built later.
    StoreDomain(domain);
    if (m_cache.Valid())
        m_cache.Group()->SetDomain(domain);
}

void GOutlineShape::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid()) {
        GLine* line = Outline();
        // Without an outline the caller's box is left unchanged.
        if (!line)
            return;
        GBox b;
        line->GetBoundRect(b);
        StoreBox(b);
    }
    box = CachedBox();
}

void GOutlineShape::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_cache.Line())
        m_cache.Line()->SetColor(color);
}

void GOutlineShape::SetLayerId(uint32_t id)
{
    StoreLayerId(id);
    if (m_cache.Line())
        m_cache.Line()->SetLayerId(id);
}

bool GOutlineShape::Contains(const GPoint& pt) const { return IsValid() && ShapeCache::Contains(Outline(), pt); }

void GOutlineShape::GetMarkPoint(GPoint& pt) const { ShapeCache::MarkPoint(Outline(), pt); }

int GOutlineShape::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    return ShapeCache::Intersects(Outline(), other, useOffset, offset, crossing);
}

GGroup* GOutlineShape::GetGeometry() const
{
    // Called for its side effect: it fills the cache before the group is read.
    Outline();
    return m_cache.Group();
}
