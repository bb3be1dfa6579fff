/*
 * Treats an ordered list of shapes as one shape, with optional leads in front and behind that are
 * derived from its first member. m_members owns the shapes and m_leads the leads, while m_process
 * only points to both in working order. BuildLeads fills that list on demand, and Items falls back
 * to the members when it is empty. Edits to the members drop the derived lists and the exploded
 * geometry in m_cache, whereas transforms are applied to items and cache alike. Most queries and
 * setters go through ForEachItem and so cover leads too.
 */
#include "GMix.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "filter/core/FlatHeader.h"
#include "filter/core/GGroup.h"
#include "BoundsMeet.h"
#include "GBoxUnion.h"
#include "GEllipse.h"
#include "GLine.h"
#include "ShapeRecordIO.h"
#include "ShowTextLabel.h"
#include "ShapeTransform.h"
#include "FlatMixRecord.h"
#include "FlatLeadFields.h"
#include "filter/platform/FilterAngles.h"

namespace {
using Rec = FlatMixRecord;
// Members follow the head directly in a flat record, and fields are addressed by their offset in
// Rec, so the declared head size must match the structure.
static_assert(GMix::kFlatHeadSize == sizeof(Rec), "mix head size");
} // namespace

using namespace shaperec;

namespace {
LeadParams DefaultLead()
{
    LeadParams p;
    InitLeadParams(&p);
    return p;
}
} // namespace

GMix::GMix() : m_lead(DefaultLead())
{
    StoreType(GT_MIX);
    StoreLayerId(0);
    StoreExplodeMask(0xFA);
    // A new mix counts as closed until Admit takes in an open member and clears the flag.
    StoreClosed(1);
    StoreMovable(1);
}

GMix::GMix(const GMix& other) : GMix() { CopyFrom(other); }

GMix::GMix(const uint8_t* r) : GGraph(r), m_lead(DefaultLead())
{
    m_groupMode = U32(r, offsetof(Rec, MixGroupMode));
    ReadLeads<Rec>(r, m_lead);
    // The closed flag stays as written: a mix with an open member is open.
}

GMix* GMix::FromFlat(const uint8_t* record, uint32_t size, int depth)
{
    // A missing record or one shorter than the head gives null. Otherwise the caller owns the
    // returned mix.
    if (!record || size < kFlatHeadSize)
        return nullptr;
    std::unique_ptr<GMix> mix(new GMix(record));
    uint32_t off = kFlatHeadSize;
    // Testing off < size first keeps the unsigned subtraction from wrapping, and the second test
    // makes sure a whole record head can be read.
    while (off < size && size - off >= sizeof(FlatRecordHead)) {
        FlatRecordHead head;
        // Copied out rather than read in place, because a member may begin at an offset that is
        // not aligned for the structure.
        std::memcpy(&head, record + off, sizeof head);
        // A member size of 0, below a common part or past the record ends the members here.
        if (head.size < sizeof(FlatGraphRecord) || head.size > size - off)
            break;
        GGraph* m = nullptr;
        // Only ellipses and lines are read as members. Another type, or a member that cannot be
        // built, leaves m null and ends the loop; the members read so far are kept.
        if (head.type == GT_ELLIPSE)
            m = GEllipse::FromFlat(record + off, head.size, depth + 1);
        else if (head.type == GT_LINE)
            m = GLine::FromFlat(record + off, head.size, depth + 1);
        if (!m)
            break;
        m->SetPosition(mix->m_members.Adopt(std::unique_ptr<GGraph>(m)));
        off += head.size;
    }
    return mix.release();
}

GMix::~GMix()
{
    // The processing list points at members, so it is emptied before they are deleted.
    DropLeads();
    m_cache.reset();
    m_members.DeleteAll();
}

void GMix::CopyFrom(const GMix& o)
{
    // Copying onto itself must stop here, since ClearMembers would delete the very members that
    // are to be copied.
    if (this == &o)
        return;
    ClearMembers();
    CopyBaseInPlace(o);
    m_groupMode = o.m_groupMode;
    m_lead = o.m_lead;
    // Only valid ellipses and lines are duplicated. Leads and exploded geometry are not copied;
    // they are built again on demand from the copied members and lead settings.
    for (ItemPos p = o.m_members.GetHeadPosition(); p; p = o.m_members.GetNext(p)) {
        GGraph* m = *p;
        if (!m->IsValid())
            continue;
        std::unique_ptr<GGraph> c;
        if (m->Type() == GT_ELLIPSE)
            c = std::make_unique<GEllipse>(*static_cast<GEllipse*>(m));
        else if (m->Type() == GT_LINE)
            c = std::make_unique<GLine>(*static_cast<GLine*>(m));
        if (GGraph* copy = c.get())
            copy->SetPosition(m_members.Adopt(std::move(c)));
    }
}

GGraph* GMix::Clone() const { return new GMix(*this); }

// Works in two calls: without a buffer, or with one that is too small, it writes nothing and
// returns the size needed. An invalid mix or a size beyond the limit gives 0. Leads are stored as
// settings, not as member records.
uint32_t GMix::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Summed in 64 bits so that the limit is checked against the true total and not against a
    // wrapped 32-bit value.
    uint64_t size = kFlatHeadSize;
    for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p))
        size += (*p)->WriteFlat(0, nullptr);
    if (flatsize::Exceeds(size))
        return 0;
    if (!buffer || capacity < size)
        return uint32_t(size);
    WriteFlatCommon(buffer, uint32_t(size));
    PutU32(buffer, offsetof(Rec, MixGroupMode), m_groupMode);
    WriteLeads<Rec>(buffer, m_lead);
    uint32_t off = kFlatHeadSize;
    // Each member is offered the space still left. With members of 100 and 60 bytes, the first is
    // offered 160 and the second 60.
    for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p))
        off += (*p)->WriteFlat(uint32_t(size) - off, buffer + off);
    return uint32_t(size);
}

// ---------------------------------------------------------------- members

void GMix::DropLeads() const
{
    // m_leads owns the lead shapes and deletes them, while m_process merely refers to them and to
    // the members, so it is emptied without deleting.
    m_leads.DeleteAll();
    m_process.RemoveAll();
    m_built = false;
}

void GMix::DropDerived()
{
    // Needed before any change to the member list, as the processing list and the exploded
    // geometry mirror it. The lead shapes themselves stay in m_leads until DropLeads runs.
    m_cache.reset();
    m_process.RemoveAll();
    m_built = false;
}

GMix::ItemPos GMix::Adopt(GGraph* g, ItemPos at, bool after)
{
    DropDerived();
    // Members share the layer of the mix, so one that comes from another layer is moved over.
    if (g->LayerId() != LayerId())
        g->SetLayerId(LayerId());
    // A null position means the matching end of the list: the tail when inserting after, the head
    // when inserting before.
    ItemPos pos = after ? (at ? m_members.InsertAfter(at, g) : m_members.AddTail(g))
                        : (at ? m_members.InsertBefore(at, g) : m_members.AddHead(g));
    g->SetPosition(pos);
    g->SetOwner(nullptr);
    g->SetDomain(Domain());
    return pos;
}

GMix::ItemPos GMix::Admit(GGraph* g, ItemPos at, bool after, bool mayClose)
{
    // A refused shape is not taken over, so after a null result it still belongs to the caller.
    if (!g || !g->IsValid())
        return nullptr;
    // Only the two insert calls let a closed member close an open mix; AddMember and AddHead pass
    // mayClose as false. An open member opens the mix on every path.
    if (mayClose && g->IsClosed() && !IsClosed())
        SetClosed(1);
    if (!g->IsClosed())
        SetClosed(0);
    return Adopt(g, at, after);
}

GMix::ItemPos GMix::AddMember(GGraph* g) { return Admit(g, nullptr, true, false); }
GMix::ItemPos GMix::AddHead(GGraph* g) { return Admit(g, nullptr, false, false); }
GMix::ItemPos GMix::InsertAfter(ItemPos pos, GGraph* g) { return Admit(g, pos, true, true); }
GMix::ItemPos GMix::InsertBefore(ItemPos pos, GGraph* g) { return Admit(g, pos, false, true); }

GMix::ItemPos GMix::PositionOf(GGraph* g) const
{
    for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p))
        if (*p == g)
            return p;
    return nullptr;
}

GMix::ItemPos GMix::InsertAfterMember(GGraph* existing, GGraph* g)
{
    // A null existing appends. One that is not a member gives a null position, which for inserting
    // after also means the tail.
    if (!existing)
        return AddMember(g);
    return InsertAfter(PositionOf(existing), g);
}

GMix::ItemPos GMix::InsertBeforeMember(GGraph* existing, GGraph* g)
{
    // A null existing appends here too, but one that is not a member gives a null position and so
    // puts g at the head.
    if (!existing)
        return AddMember(g);
    return InsertBefore(PositionOf(existing), g);
}

GMix::ItemPos GMix::RemoveMember(ItemPos pos, bool destroy)
{
    if (!pos || !*pos)
        return nullptr;
    // Done before the member goes, so that the processing list does not keep pointing at it. With
    // destroy false the shape lives on and the caller has to take care of it.
    DropDerived();
    return destroy ? m_members.DeleteAt(pos) : m_members.RemoveAt(pos);
}

void GMix::ClearMembers()
{
    m_members.DeleteAll();
    DropDerived();
    // DropDerived leaves the lead shapes in place, so they are deleted here.
    DropLeads();
    StoreLabelPoint(LabelPointRef(), 0);
}

uint32_t GMix::CountValidMembers() const
{
    uint32_t n = 0;
    for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p))
        n += (*p)->IsValid() ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- processing list

void GMix::BuildLeads() const
{
    // In group mode no leads are made and the processing list is not filled, so Items returns the
    // plain members.
    if (m_groupMode || m_built)
        return;
    // Leads count towards the bounding box, so a box measured before they are rebuilt may no
    // longer fit.
    InvalidateBox();
    DropLeads();
    // Returns with m_built still false, so the next call looks again once there are members.
    if (m_members.IsEmpty())
        return;
    GGraph* first = *m_members.GetHeadPosition();
    // The first member alone decides about leads. For a type other than ellipse or line the
    // processing list stays empty and Items returns the members.
    const bool circle = first->Type() == GT_ELLIPSE, line = first->Type() == GT_LINE;
    if (circle || line) {
        auto build = [&](bool head) -> std::unique_ptr<GGraph> {
            return circle ? CircleLead(*static_cast<GEllipse*>(first), head)
                          : LineLead(*static_cast<GLine*>(first), head);
        };
        if (m_lead.head_lead) {
            if (std::unique_ptr<GGraph> made = build(true)) {
                GGraph* l = made.release();
                l->SetColor(Color());
                // The same pointer goes into both lists: m_leads will delete it, m_process only
                // keeps the order.
                m_leads.AddHead(l);
                m_process.AddHead(l);
            }
        }
        for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p))
            m_process.AddTail(*p);
        if (m_lead.tail_lead) {
            if (std::unique_ptr<GGraph> made = build(false)) {
                GGraph* l = made.release();
                l->SetColor(Color());
                m_leads.AddTail(l);
                m_process.AddTail(l);
            }
        }
    }
    m_built = true;
}

const GMix::GraphList& GMix::Items() const
{
    // An empty processing list stands for no leads, not for no items. Three members with both
    // leads give five items, the same three in group mode give three.
    if (m_process.IsEmpty())
        return m_members;
    return m_process;
}

template <typename F> void GMix::ForEachItem(F f) const
{
    // Must come before Items, which picks its list by whether the processing list is filled. f
    // must not add or remove members, as that would empty the list being walked. Invalid items are
    // passed on too, so f has to check where it matters.
    BuildLeads();
    const GraphList& items = Items();
    for (ItemPos p = items.GetHeadPosition(); p; p = items.GetNext(p))
        f(*p);
}

const GMix::GraphList& GMix::ProcessList() const
{
    BuildLeads();
    return Items();
}

uint32_t GMix::ProcessCount() const { return ProcessList().GetCount(); }

GMix::ItemPos GMix::FirstItem() const
{
    BuildLeads();
    const GraphList& items = Items();
    for (ItemPos p = items.GetHeadPosition(); p; p = items.GetNext(p))
        if ((*p)->IsValid())
            return p;
    return nullptr;
}

GMix::ItemPos GMix::LastItem(bool validOnly) const
{
    BuildLeads();
    const GraphList& items = Items();
    for (ItemPos p = items.GetTailPosition(); p; p = items.GetPrev(p))
        if (!validOnly || (*p)->IsValid())
            return p;
    return nullptr;
}

GMix::ItemPos GMix::NextItem(ItemPos pos) const
{
    // pos has to come from the list that Items returns now. A change of members or lead settings
    // in between empties the processing list and leaves older positions stale.
    BuildLeads();
    const GraphList& items = Items();
    for (ItemPos p = pos ? items.GetNext(pos) : nullptr; p; p = items.GetNext(p))
        if ((*p)->IsValid())
            return p;
    return nullptr;
}

GMix::ItemPos GMix::PrevItem(ItemPos pos, bool validOnly) const
{
    BuildLeads();
    const GraphList& items = Items();
    for (ItemPos p = items.GetPrev(pos); p; p = items.GetPrev(p))
        if (!validOnly || (*p)->IsValid())
            return p;
    return nullptr;
}

void GMix::SetMixParams(const LeadParams& p)
{
    m_lead = p;
    // An arc longer than its full circle is cut to 90 percent of the circumference. With radius 10
    // the circle is about 62.83, so a length of 70 becomes about 56.55, while 60 is kept as given.
    if (p.head_lead_type == kLeadArc && p.head_lead_length > kTwoPi * p.head_lead_redius)
        m_lead.head_lead_length = 0.9 * kTwoPi * p.head_lead_redius;
    if (p.tail_lead_type == kLeadArc && p.tail_lead_length > kTwoPi * p.tail_lead_redius)
        m_lead.tail_lead_length = 0.9 * kTwoPi * p.tail_lead_redius;
    StoreLabelPoint(LabelPointRef(), 0);
    // Leads, exploded geometry and boxes were all made with the old settings, so they are dropped
    // and built again when next asked for.
    DropLeads();
    m_cache.reset();
    InvalidateBoxes();
}

// Makes a fresh lead that belongs to the caller and leaves the shapes in m_leads alone.
std::unique_ptr<GGraph> GMix::GetLead(bool head)
{
    if (m_groupMode || m_members.IsEmpty())
        return nullptr;
    GGraph* first = *m_members.GetHeadPosition();
    // Asking for the head lead when none is set falls through to the tail lead. Null comes back
    // only if that one is not set either, or if no lead can be made.
    const bool wantHead = head && m_lead.head_lead;
    if (!wantHead && !m_lead.tail_lead)
        return nullptr;
    if (first->Type() == GT_ELLIPSE)
        return CircleLead(*static_cast<GEllipse*>(first), wantHead);
    if (first->Type() != GT_LINE)
        return nullptr;
    GLine& m = *static_cast<GLine*>(first);
    std::unique_ptr<GGraph> lead = LineLead(m, wantHead);
    // An inside lead has to lie within the contour, which is tested by its mark point; if that
    // falls outside, no lead is returned.
    if (lead && m_lead.lead_method == kLeadInside) {
        GPoint mark;
        lead->GetMarkPoint(mark);
        if (!m.Contains(mark))
            return nullptr;
    }
    return lead;
}

void GMix::ExplodeMembers(GGroup* target)
{
    if (!IsValid() || !target)
        return;
    // Walks the members and not the items, so leads do not reach the target.
    for (ItemPos p = m_members.GetHeadPosition(); p; p = m_members.GetNext(p)) {
        if ((*p)->Type() == GT_GROUP)
            static_cast<GGroup*>(*p)->ExplodeAll(target);
        else
            (*p)->Explode(target, nullptr, ExplodeMode::Flatten);
    }
}

GBox GMix::ProcessedBoundRect()
{
    GBoxUnion box;
    ForEachItem([&](GGraph* g) {
        // Items that are invalid or not marked for processing do not widen the box, unlike in
        // GetBoundRect, which asks only for validity.
        if (!g->IsValid() || !g->Process())
            return;
        GBox b;
        g->GetBoundRect(b);
        box.Add(b);
    });
    return box.Box();
}

// ---------------------------------------------------------------- transforms

void GMix::AfterTransform() { InvalidateBoxes(); }

void GMix::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    GPoint& lp = LabelPointRef();
    lp.x += dx;
    lp.y += dy;
    lp.z += dz;
    // ForEachItem builds missing leads before anything moves, so leads and members shift together.
    // The cache gets the same shift and need not be built again.
    ForEachItem([&](GGraph* g) { g->Move(dx, dy, dz); });
    if (m_cache)
        m_cache->Move(dx, dy, dz);
    AfterTransform();
}

void GMix::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    shapexf::Rotate(LabelPointRef(), c, std::cos(angle), std::sin(angle));
    ForEachItem([&](GGraph* g) { g->Rotate(c, angle); });
    if (m_cache)
        m_cache->Rotate(c, angle);
    AfterTransform();
}

void GMix::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (shapexf::NearZero(kx) && shapexf::NearZero(ky)))
        return;
    // The steps run one after the other, so y is sheared with the new x. About the origin with
    // both factors 0.5, (2,4) first becomes (4,4) and then (4,6); with the old x it would end at y
    // 5.
    GPoint& lp = LabelPointRef();
    if (!shapexf::NearZero(kx))
        lp.x += (lp.y - c.y) * kx;
    if (!shapexf::NearZero(ky))
        lp.y += (lp.x - c.x) * ky;
    ForEachItem([&](GGraph* g) { g->Shear(c, kx, ky); });
    if (m_cache)
        m_cache->Shear(c, kx, ky);
    AfterTransform();
}

void GMix::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two coinciding points define no axis to mirror about.
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    shapexf::Mirror(LabelPointRef(), p1, p2);
    ForEachItem([&](GGraph* g) { g->Mirror(p1, p2); });
    if (m_cache)
        m_cache->Mirror(p1, p2);
    AfterTransform();
    UpdateShowText();
}

void GMix::Scale(const GPoint& c, double sx, double sy)
{
    // Rejected only if both factors are near zero; a single one near zero still goes through.
    if (!Transformable() || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    shapexf::Scale(LabelPointRef(), c, sx, sy);
    ForEachItem([&](GGraph* g) { g->Scale(c, sx, sy); });
    if (m_cache)
        m_cache->Scale(c, sx, sy);
    AfterTransform();
}

// ---------------------------------------------------------------- explode

void GMix::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    // A mode this mix does not answer to leaves it whole: the target receives a copy of it at the
    // given position.
    if (!Answers(mode)) {
        if (target) {
            target->Adopt(std::make_unique<GMix>(*this), after);
        }
        return;
    }
    // Built at the first request and reused until an edit drops it. Without a target, filling this
    // cache is all the call does.
    if (!m_cache)
        BuildCache(mode);
    if (!target)
        return;
    Position pos = after;
    // Descends into nested groups, with the lambda passed to itself because it cannot name itself.
    // Only lines are handed on, and as copies, since the cache keeps its own.
    auto copyFrom = [&](GGroup* from, auto& self) -> void {
        for (Position p = from->FirstMember(true); p; p = from->NextMember(p, true)) {
            GGraph* m = *p;
            if (m->Type() == GT_GROUP) {
                self(static_cast<GGroup*>(m), self);
                continue;
            }
            if (m->Type() != GT_LINE)
                continue;
            auto c = std::make_unique<GLine>(*static_cast<GLine*>(m));
            // These values come from the mix as it is now, so a change made after the cache was
            // built still reaches the copies.
            c->SetLayerId(LayerId());
            c->SetProcess(Process());
            c->SetSelected(IsSelected());
            c->SetUnit(Unit());
            Position np = target->Adopt(std::move(c), pos);
            // Moving the position along keeps the copies in order behind after. If after is null,
            // pos stays null for each of them.
            if (np && pos)
                pos = np;
        }
    };
    copyFrom(m_cache.get(), copyFrom);
}

void GMix::BuildCache(ExplodeMode mode) const
{
    auto g = std::make_unique<GGroup>();
    g->SetDomain(Domain());
    g->SetLayerId(LayerId());
    ForEachItem([&](GGraph* item) {
        if (item->Type() != GT_DRILL && item->Type() != GT_DELAY) {
            GBox b;
            item->GetBoundRect(b);
            // Items no larger than their unit in both directions are left out. With a unit of 0.1,
            // a box of 0.05 by 0.08 is dropped and one of 0.05 by 2 stays. Drills and delays skip
            // this test.
            if (b.Width() <= item->Unit() && b.Height() <= item->Unit())
                return;
        }
        item->Explode(g.get(), nullptr, mode);
    });
    // Set only once the group is complete, and then owned by the mix.
    m_cache = std::move(g);
}

GGroup* GMix::GetGeometry() const
{
    // what Explode without a target and mask 2 builds
    if (!m_cache && IsValid() && Answers(ExplodeMode::Flatten))
        BuildCache(ExplodeMode::Flatten);
    return m_cache.get();
}

// ---------------------------------------------------------------- queries

int GMix::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* out) const
{
    // flags is read as the kinds to look for and, on a valid mix, overwritten with the kind found,
    // or 0. A caller that repeats the query has to set it again.
    if (!IsValid())
        return 0;
    if (flags & 1) {
        int hit = 0;
        ForEachItem([&](GGraph* g) {
            if (hit)
                return;
            // Each item gets its own copy, so in this mode the caller's tolerance comes back
            // unchanged and the first item hit ends the search.
            double tol = tolerance;
            uint32_t k = 1;
            hit = g->HitTest(pt, tol, k, out);
        });
        flags = hit ? 1 : 0;
        return hit ? 1 : 0;
    }
    double best = tolerance;
    uint32_t kind = 0;
    // The centre is offered only if the box is already known; a hit test does not measure it.
    if ((flags & 2) && IsBoxValid()) {
        const GPoint c = CachedBox().Centre();
        const double d = shapexf::Dist(pt, c);
        if (d <= best) {
            if (out)
                *out = c;
            best = d;
            kind = 8;
        }
    }
    for (uint32_t bit : {4u, 8u}) {
        if (!(flags & bit))
            continue;
        // best is passed by reference through all items and both kinds, so an item that narrows it
        // makes the later ones compete against the closer distance.
        ForEachItem([&](GGraph* g) {
            uint32_t k = bit;
            if (g->HitTest(pt, best, k, out))
                kind = bit;
        });
    }
    tolerance = best;
    flags = kind;
    return kind ? 1 : 0;
}

void GMix::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid()) {
        // BuildLeads may invalidate the box, so it has to run before the new one is stored.
        BuildLeads();
        GBoxUnion acc(CachedBox());
        const GraphList& items = Items();
        for (ItemPos p = items.GetHeadPosition(); p; p = items.GetNext(p)) {
            if (!(*p)->IsValid())
                continue;
            GBox b;
            (*p)->GetBoundRect(b);
            acc.Add(b);
        }
        StoreBox(acc.Box());
    }
    box = CachedBox();
}

void GMix::GetEndPoints(uint32_t, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // The path starts on its first item and ends on its last, leads included.
    ItemPos first = FirstItem();
    // With no valid item, start and end keep what the caller put in them.
    if (!first)
        return;
    GPoint unused;
    (*first)->GetEndPoints(2, ref, start, unused);
    if (ItemPos last = LastItem(true))
        (*last)->GetEndPoints(2, ref, unused, end);
}

void GMix::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // A mix has a fixed order: it is neither reversed nor given another start, and the angle
    // passed in by the caller stays as it is.
    GetEndPoints(mode, pt, start, end);
}

bool GMix::Contains(const GPoint& pt) const
{
    if (!IsValid())
        return false;
    bool inside = false;
    ForEachItem([&](GGraph* g) { inside = inside || (g->IsValid() && g->Contains(pt)); });
    return inside;
}

void GMix::GetMarkPoint(GPoint& pt) const
{
    // With a head lead in place, the first item is that lead, so the mark sits on it. An invalid
    // mix or one without valid items gives the origin.
    ItemPos first = IsValid() ? FirstItem() : nullptr;
    if (first)
        (*first)->GetMarkPoint(pt);
    else
        pt = GPoint(0, 0, 0, kFullStrength);
}

int GMix::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    if (!BoundsMeet(*this, *other, useOffset, offset))
        return 0;
    for (ItemPos p = FirstItem(); p; p = NextItem(p)) {
        // A shape may be tested against the mix that contains it, and must not be reported as
        // crossing itself.
        if (*p == other)
            continue;
        GVector o = offset;
        if (int r = (*p)->Intersects(other, useOffset, o, crossing))
            return r;
    }
    return 0;
}

int GMix::IntersectsMembers(GGraph* other, int useOffset, const GVector& offset)
{
    if (!other)
        return 0;
    if (!BoundsMeet(*this, *other, useOffset, offset))
        return 0;
    for (ItemPos p = FirstItem(); p; p = NextItem(p)) {
        // Differs from Intersects in that selected items are passed over as well.
        if (*p == other || (*p)->IsSelected())
            continue;
        GVector o = offset;
        if (int r = (*p)->Intersects(other, useOffset, o, nullptr))
            return r;
    }
    return 0;
}

// ---------------------------------------------------------------- drawing and plain setters

void GMix::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    ForEachItem([&](GGraph* g) {
        g->SetSizeLabelSwitch(SizeLabelSwitch());
        g->DrawPreview(scale, dc, ox, oy, w, h);
    });
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}

void GMix::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t fill)
{
    ForEachItem([&](GGraph* g) { g->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill); });
    DrawShowTextOfDraw(*this, dc, origin, mapDc, memDc);
}

void GMix::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                       uint32_t background, const double query[4])
{
    if (!IsValid())
        return;
    // Reads the list as it stands, without BuildLeads, so drawing handles does not cause leads to
    // be made.
    const GraphList& items = Items();
    for (ItemPos p = items.GetHeadPosition(); p; p = items.GetNext(p))
        (*p)->DrawHandles(scale, dc, ox, oy, w, h, mode, background, query);
}

void GMix::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    ForEachItem([&](GGraph* g) { g->SetDomain(domain); });
}

void GMix::SetUnit(double unit)
{
    ForEachItem([&](GGraph* g) { g->SetUnit(unit); });
    StoreUnit(unit);
}

void GMix::SetColor(uint32_t color)
{
    StoreColor(color);
    ForEachItem([&](GGraph* g) { g->SetColor(color); });
}

void GMix::SetLayerId(uint32_t id)
{
    StoreLayerId(id);
    // Keeps the rule that Adopt sets up for new members: everything in the mix lies on its layer,
    // leads included.
    ForEachItem([&](GGraph* g) { g->SetLayerId(id); });
}
