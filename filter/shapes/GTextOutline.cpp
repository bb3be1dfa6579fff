// The text's outline group: its generation through the installed generator,
// and every operation that works on the generated polylines.
#include "GText.h"

#include <cmath>
#include <memory>
#include <vector>

#include "filter/core/GGroup.h"
#include "GLine.h"
#include "LineTypeParams.h"
#include "ShapeDevice.h"

namespace {
// Inserts after `after` (or at the tail) and returns where it went, so that a run
// of insertions keeps its order; an object the target refuses is destroyed.
GGraph::Position Insert(GGroup* target, GGraph::Position after, std::unique_ptr<GGraph> g)
{
    // After a refusal the old position is handed back, so the next object still lands behind the
    // last one accepted.
    const GGraph::Position pos = target->Adopt(std::move(g), after);
    return pos ? pos : after;
}

// Collects the pointers before anything is done with them, so callers can change members or insert
// elsewhere without a list walk in progress. The group still owns the members, and the pointers
// last only as long as it keeps them.
std::vector<GGraph*> MembersOf(GGroup* g, bool validOnly)
{
    std::vector<GGraph*> out;
    for (GGraph::Position p = g->FirstMember(validOnly); p; p = g->NextMember(p, validOnly))
        out.push_back(*p);
    return out;
}
} // namespace

// Does nothing when there is no outline. The box is left alone, so a caller that changes the
// geometry has to invalidate it as well, as SetTextParams and SetUnit do.
void GText::DropOutline()
{
    if (m_outline) {
        m_outline->Clear(true);
        m_outline.reset();
    }
}

// Generates on first use and caches the result, so this const method, and those that call it, may
// write to the object; concurrent calls on one text need a lock outside. A failed generation is
// not remembered and is tried again next time. The text keeps ownership, and the pointer ends with
// DropOutline.
GGroup* GText::Outline() const
{
    // what Explode without a target and mask 2 builds
    if (!m_outline && IsValid() && Answers(ExplodeMode::Flatten))
        if (std::unique_ptr<GGroup> outline = GenerateOutline())
            KeepOutline(std::move(outline));
    return m_outline.get();
}

// Generation can succeed and still leave an empty group, so a non-null Outline() alone does not
// prove that there is something to measure. Callers run Outline() first, because this test does
// not generate.
bool GText::HasOutlineMembers() const { return m_outline && !m_outline->IsEmpty(); }

void GText::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    // A mode the text does not answer to leaves it whole: the target receives a copy of the text
    // itself.
    if (!Answers(mode)) {
        if (target)
            Insert(target, after, std::make_unique<GText>(*this));
        return;
    }
    // With an outline in the cache, copies of its lines are stamped with the text's current layer,
    // process and selection. Without a target there is nothing left to do, since such a call
    // serves only to fill the cache.
    if (m_outline) {
        if (!target)
            return;
        for (GGraph* m : MembersOf(m_outline.get(), false)) {
            if (auto line = dynamic_cast<GLine*>(m)) {
                auto copy = std::make_unique<GLine>(*line);
                copy->SetLayerId(LayerId());
                copy->SetProcess(Process());
                copy->SetSelected(IsSelected());
                after = Insert(target, after, std::move(copy));
            } else if (m->Type() == GT_GROUP) {
                m->Explode(target, nullptr, mode);
            }
        }
        return;
    }

    std::unique_ptr<GGroup> outline = GenerateOutline();
    if (!outline)
        return;
    // The target gets clones taken before KeepOutline refiles and restamps the members, so they
    // come from the outline as the generator left it.
    if (target)
        for (GGraph* m : MembersOf(outline.get(), false))
            after = Insert(target, after, std::unique_ptr<GGraph>(m->Clone()));
    // Has to be last, because the move leaves the local pointer null.
    KeepOutline(std::move(outline));
}

std::unique_ptr<GGroup> GText::GenerateOutline() const
{
    OutlineGenerator generate = GetOutlineGenerator();
    if (!generate)
        return nullptr;
    auto outline = std::make_unique<GGroup>();
    outline->SetDomain(Domain());
    outline->SetLayerId(LayerId());
    // The factor is passed in and out: the generator sees the value left by the previous run and
    // may replace it, which is why it is a mutable member. On failure the partly filled group is
    // emptied and the text stays without an outline.
    if (!generate(*this, &m_trueTypeFactor, outline.get())) {
        outline->Clear(true);
        return nullptr;
    }
    return outline;
}

// Needs a non-null group. Refiling comes first because it may destroy members that the group
// refuses; the list for stamping the attributes is collected afterwards, so it holds only the
// survivors.
void GText::KeepOutline(std::unique_ptr<GGroup> outline) const
{
    m_outline = std::move(outline);
    RefileOutline(false, 0, LayerId());
    for (GGraph* m : MembersOf(m_outline.get(), false)) {
        m->SetColor(Color());
        m->SetProcess(Process());
        m->SetSelected(IsSelected());
        m->SetClosed(IsClosed());
        m->SetUnit(Unit());
    }
}

// Members are taken out and adopted again instead of just getting a new id, because the group
// files them by layer. This happens in two passes, so that the walk cannot meet a member it has
// already refiled.
void GText::RefileOutline(bool onlyFrom, uint32_t oldId, uint32_t newId) const
{
    if (!m_outline)
        return;
    std::vector<GGraph*> moved;
    for (GGraph::Position p = m_outline->FirstMember(false); p;) {
        GGraph* m = *p;
        // Without onlyFrom, oldId is ignored. With it, a change from layer 2 to 5 moves the valid
        // members on 2, while one on 7 stays there.
        const bool take = onlyFrom ? (m->IsValid() && m->LayerId() == oldId) : m->LayerId() != newId;
        if (take) {
            moved.push_back(*p);
            // Remove returns the position to go on from, so p must not be advanced again. The
            // member is not destroyed; until Adopt takes it below, the raw pointer in moved is its
            // sole holder.
            p = m_outline->Remove(p, false);
        } else {
            p = m_outline->NextMember(p, false);
        }
    }
    for (GGraph* m : moved) {
        m->SetLayerId(newId);
        m_outline->Adopt(std::unique_ptr<GGraph>(m));  // destroyed on a layer the group cannot file
    }
}

void GText::BuildContour(GGroup* target, Position after, const void* params32)
{
    // params32 arrives untyped and must point to a LineTypeParams, as the cast below takes it for
    // one.
    if (!IsValid() || !target || !params32)
        return;
    GGroup* outline = Outline();
    if (!outline)
        return;
    const LineTypeParams& params = *static_cast<const LineTypeParams*>(params32);
    for (GGraph* m : MembersOf(outline, false)) {
        auto line = dynamic_cast<GLine*>(m);
        // Members that are not lines, and lines without points, give no contour.
        if (!line || line->GetPointCount() == 0)
            continue;
        after = Insert(target, after, GLine::ContourCopy(*line, *this, params));
    }
}

// ---------------------------------------------------------------- queries

int GText::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const
{
    if (!IsValid())
        return 0;
    // The flags go in as what to look for and come out as what was hit, 0 for nothing. Bit 1 takes
    // precedence: once it is set, the centre is not tried even if the outline is missed.
    if (flags & 1) {
        GGroup* outline = Outline();
        if (!outline) {
            flags = 0;
            return 0;
        }
        uint32_t f = 1;
        int hit = outline->HitTest(pt, tolerance, f, nearest);
        flags = f;
        return hit;
    }
    if (flags & 2) {
        // A hit narrows the tolerance to the distance found, so a caller reusing the variable can
        // look for something nearer. A point 3 right and 4 up from the centre, with tolerance 10,
        // gives d = 5 and leaves 5.
        const double d = std::hypot(pt.x - m_center.x, pt.y - m_center.y);
        if (d <= tolerance) {
            tolerance = d;
            flags = 2;
            if (nearest)
                *nearest = m_center;
            return 1;
        }
    }
    flags = 0;
    return 0;
}

void GText::GetBoundRect(GBox& box) const
{
    // The box is measured once and then served from the cache until it is invalidated. Nothing is
    // returned to signal failure, so callers check IsBoxValid() afterwards, as Contains and
    // Intersects do.
    if (!IsBoxValid()) {
        // An empty outline has no box; the caller's stays as it was.
        if (!Outline() || !HasOutlineMembers())
            return;
        GBox b;
        m_outline->GetBoundRect(b);
        StoreBox(b);
    }
    box = CachedBox();
}

bool GText::Contains(const GPoint& pt) const
{
    if (!IsValid())
        return false;
    // The call is made to bring the cached box up to date; the test then uses the cache.
    GBox b;
    GetBoundRect(b);
    // Without an outline there is no box to be inside of, only a stale cache.
    if (!IsBoxValid())
        return false;
    const GBox& c = CachedBox();
    // Tests the box, not the strokes, and strictly: a point exactly on an edge is outside.
    return c.min.x < pt.x && pt.x < c.max.x && c.min.y < pt.y && pt.y < c.max.y;
}

void GText::GetEndPoints(uint32_t, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // Without strokes only the end is set, to the centre; start keeps whatever the caller had in
    // it.
    if (!Outline() || !HasOutlineMembers()) {
        end = m_center;
        return;
    }
    m_outline->GetEndPoints(2, ref, start, end);
}

void GText::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(EnablePathOpt() == 0 ? 2 : mode, pt, start, end);
}

void GText::SetStartNear(const GPoint&) {}

void GText::GetMarkPoint(GPoint& pt) const
{
    if (!Outline() || !HasOutlineMembers()) {
        pt = GPoint(0, 0, 0, kFullStrength);
        return;
    }
    m_outline->GetMarkPoint(pt);
}

// The test is the base one of the text's box against the other polyline, whatever
// the selection of the outline's members; the crossing point is where the other
// polyline first meets a stroke of the outline, else the edge of the box.
int GText::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    GBox mine;
    GetBoundRect(mine);
    if (!IsBoxValid())
        return 0;
    if (!IntersectSegment(other, CachedBox(), useOffset, offset))
        return 0;
    if (crossing)
        *crossing = CrossingWith(other, useOffset ? offset : GVector());
    return 1;
}

// Works in the outline's coordinates: the other polyline is shifted back by the offset and the
// result forward again. With an offset of (100, 0), a vertex at x = 130 is tested at 30, and a hit
// at 30 is returned as 130. A shape that is not a GLine, or has no vertices, yields a default
// point.
GPoint GText::CrossingWith(GGraph* other, const GVector& offset) const
{
    std::vector<ShapeVertex> theirs;
    if (auto line = dynamic_cast<GLine*>(other))
        theirs = line->Vertices();
    GPoint hit;
    if (theirs.empty())
        return hit;
    // Outline coordinates: the text stands moved by the offset.
    auto at = [&](size_t i) { return GPoint(theirs[i].x - offset.x, theirs[i].y - offset.y); };
    auto found = [&](GPoint p) {
        p.x += offset.x;
        p.y += offset.y;
        p.z = 0;
        p.strength = kFullStrength;
        return p;
    };
    // The other polyline's segments form the outer loop, so its earliest crossing segment wins;
    // within one segment it is the first valid stroke in group order that crosses it.
    if (m_outline)
        for (size_t i = 0; i + 1 < theirs.size(); ++i)
            for (GGraph* m : MembersOf(m_outline.get(), true))
                if (auto stroke = dynamic_cast<GLine*>(m))
                    if (stroke->IntersectsSegment(at(i), at(i + 1), &hit))
                        return found(hit);
    const GBox& b = CachedBox();
    // The first corner is repeated at the end so that e + 1 also closes the fourth edge.
    const GPoint corners[5] = {GPoint(b.min.x, b.min.y), GPoint(b.max.x, b.min.y), GPoint(b.max.x, b.max.y),
                               GPoint(b.min.x, b.max.y), GPoint(b.min.x, b.min.y)};
    for (size_t i = 0; i + 1 < theirs.size(); ++i)
        for (int e = 0; e < 4; ++e)
            if (SegmentIntersect(at(i), at(i + 1), corners[e], corners[e + 1], &hit.x, &hit.y))
                return found(hit);
    // Reached when no edge is crossed, for example by a polyline lying wholly inside the box; its
    // first vertex then serves as the point.
    return found(at(0));
}

// The group still belongs to the text, so callers must not delete it or keep it past a change that
// drops the outline.
GGroup* GText::GetGeometry() const { return Outline(); }

// ---------------------------------------------------------------- state passed to the outline

void GText::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (m_outline)
        m_outline->SetDomain(domain);
}

void GText::SetUnit(double unit)
{
    // The cached polylines are not converted but thrown away along with the box; the next
    // generation gives its members the new unit through KeepOutline.
    StoreUnit(unit);
    DropOutline();
    InvalidateBoxes();
}

void GText::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_outline)
        for (GGraph* m : MembersOf(m_outline.get(), false))
            m->SetColor(color);
}

void GText::SetLayerId(uint32_t id)
{
    // The old id must be read before the new one is stored, since RefileOutline uses it to pick
    // the members to move.
    const uint32_t old = LayerId();
    if (id == old)
        return;
    StoreLayerId(id);
    if (m_outline) {
        m_outline->SetLayerId(id);
        RefileOutline(true, old, id);
    }
}

// ---------------------------------------------------------------- drawing

void GText::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid())
        return;
    // Set before Outline() because KeepOutline passes the closed flag on to newly generated
    // members. Font types other than 0 and 1 leave the flag as it is.
    if (m_fontType == 1)
        SetClosed(0);
    else if (m_fontType == 0)
        SetClosed(1);
    if (GGroup* outline = Outline())
        outline->DrawPreview(scale, dc, ox, oy, w, h);
}

void GText::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                 int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t fill)
{
    GGroup* outline = Outline();
    if (!outline)
        return;
    outline->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill);
    GBox box;
    GetBoundRect(box);
    // The caption size is a fifth of the shorter side of the box: 500 by 200 gives 40.
    const double side = std::fmin(box.Width(), box.Height()) / 5.0;
    DrawShowText(1.0, dc, origin.x, origin.y, 0, 0, shapedev::Trunc(side), 1, mapDc, memDc);
}

void GText::DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t, const double*) {}
