/*
 * Holds a group of model objects in one list per layer, walks them in layer priority order, and
 * keeps side lists and counters about their type, lock and selection. Single insertions end in
 * FinishInsert, which counts the member in and links it to the group; Remove and DeleteSelected
 * count it out before unlinking it. Clear and TakeMembers handle whole lists at once instead. Most
 * geometric and drawing operations are passed on to the members through ForEachMember. The buckets
 * own the members, the side lists only borrow them, and a member is found again by its layer id
 * and position, so both must match the bucket it sits in.
 */
#include "GGroup.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "FilterText.h"
#include "FlatGraphRecord.h"
#include "GDomain.h"
#include "GLayer.h"
#include "GraphFactory.h"
#include "filter/platform/DrawContext.h"

namespace {
using drawfilter::platform::DevPoint;
using drawfilter::platform::FillMode;

bool IsGroup(const GGraph* g) { return g->Type() == GT_GROUP; }
bool IsLine(const GGraph* g) { return g->Type() == GT_LINE; }
const GGroup* AsGroup(const GGraph* g) { return IsGroup(g) ? static_cast<const GGroup*>(g) : nullptr; }
// A nested group counts as one: with three open solid lines inside, it still adds just one to its
// parent's m_openSolidCount.
bool HasOpenSolid(const GGraph* g) { const GGroup* gr = AsGroup(g); return gr && gr->OpenSolidCount() != 0; }
bool HasDrills(GGraph* g) { GGroup* gr = IsGroup(g) ? static_cast<GGroup*>(g) : nullptr; return gr && !gr->DrillList().IsEmpty(); }
// Adds a closed ring to an even-odd region. Every ring starts and ends on its own
// first point and the region goes back to its first point after each one, so the
// joining strokes run both ways and cancel out.
void AppendRing(std::vector<DevPoint>& region, const std::vector<DevPoint>& ring)
{
    if (ring.empty()) return;
    const auto same = [](const DevPoint& a, const DevPoint& b) { return a.x == b.x && a.y == b.y; };
    // A first ring A B C is stored as A B C A. A second ring D E F then gives A B C A D E F D A.
    region.insert(region.end(), ring.begin(), ring.end());
    if (!same(ring.back(), ring.front())) region.push_back(ring.front());
    if (!same(region.back(), region.front())) region.push_back(region.front());
}

bool ListHas(const GGroup::MemberList& l, GGraph* m)
{
    for (GGraph** p = l.GetHeadPosition(); p; p = l.GetNext(p))
        if (*p == m) return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------- construction

GGroup::GGroup()
{
    StoreType(GT_GROUP);
    StoreExplodeMask(0xFA);
    // An empty group counts as closed; AddHead and AddTail lower this with the first open member.
    StoreClosed(1);
    StoreMovable(1);
}

GGroup::GGroup(const uint8_t* record) : GGraph(record)
{
    // The closed state is not taken from the record: it starts at 1 and the members read
    // afterwards lower it through AddTail.
    StoreClosed(1);
    FlatGroupRecord r;
    std::memcpy(&r, record, sizeof r);
    m_groupCombination = r.CombinationFlag;
}

// Delegating to the default constructor gives CopyFrom a complete empty group to clear. If cloning
// throws midway, the destructor still runs and frees the members copied so far.
GGroup::GGroup(const GGroup& other) : GGroup() { CopyFrom(other); }

GGroup::~GGroup() { Clear(true); }

// Reads a group record followed by its members' records, packed one after the other. The caller
// owns the result; null means a refused or malformed record.
GGroup* GGroup::FromFlat(const uint8_t* record, uint32_t size, int depth)
{
    if (!record || size < kFlatSize || depth > kMaxFlatDepth) return nullptr;
    // Held by a smart pointer so that each early return below also frees the members read so far.
    std::unique_ptr<GGroup> g(new GGroup(record));
    uint32_t off = kFlatSize;
    while (off < size) {
        if (size - off < sizeof(FlatRecordHead)) return nullptr;
        FlatRecordHead head;
        std::memcpy(&head, record + off, sizeof head);
        if (head.type < GT_ARRAY || head.type > GT_GPATH) break;  // the rest of the group is not read
        // The lower bound guarantees that off advances, the upper one that the member lies within
        // the remaining bytes: with 3000 bytes left, a head that says 3001 refuses the whole
        // group.
        if (head.size < sizeof(FlatGraphRecord) || head.size > size - off) return nullptr;
        GGraph* m = nullptr;
        // The depth grows by one per nesting level, which the limit at the top of this function
        // tests.
        FlatCreate res = CreateGraphFromFlat(record + off, head.size, depth + 1, &m);
        if (res == FlatCreate::Refused) return nullptr;
        g->Adopt(std::unique_ptr<GGraph>(m));  // one not valid or on no layer is destroyed
        off += head.size;
    }
    return g.release();
}

GGraph* GGroup::Clone() const { return new GGroup(*this); }

void GGroup::CopyFrom(const GGroup& o)
{
    // Clearing first would destroy the source if it were this same group.
    if (this == &o) return;
    Clear(true);
    CopyBase(o);
    // The copy does not share the source's id; -1 is the value of a newly made object.
    SetObjectId(-1);
    StoreLabelPoint(o.StoredLabelPoint(), o.IsLabelPointSet() ? 1 : 0);
    if (o.IsBoxValid()) StoreBox(o.CachedBox());
    SetNumberLmt(o.NumberLmt());
    SetTotalNumber(o.TotalNumber());
    SetCopyNumber(o.CopyNumber());
    SetMaster(o.Master());
    SetNestFlag(o.NestFlag());
    SetNestAngleIdx(o.NestAngleIdx());
    SetNestType(o.NestType());
    m_groupCombination = o.m_groupCombination;
    // Only valid members are cloned. They arrive in walking order, so the copy meets its layers in
    // the order the source walks them.
    for (Position p = o.FirstMember(true); p; p = o.NextMember(p, true)) {
        Adopt(std::unique_ptr<GGraph>((*p)->Clone()));
    }
}

// ---------------------------------------------------------------- layers and buckets

bool GGroup::AddLayerId(uint32_t id)
{
    // Ids end at 255 and each is entered once, so the count cannot pass the 256 entries that
    // SortLayers reserves.
    if (id > 255) return false;
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (m_firstUse[i] == id) return true;
    // m_firstUse is never reordered and its index is the bucket key, while m_layerOrder is sorted
    // for walking. Adding layers 7 and 3 gives keys 0 and 1; if 3 has the lower priority value,
    // the walk becomes 3, 7 but bucket 0 still belongs to 7.
    m_layerOrder[m_layerCount] = id;
    m_firstUse[m_layerCount] = id;
    ++m_layerCount;
    if (Domain()) SortLayers();
    return true;
}

void GGroup::SortLayers()
{
    GDomain* d = Domain();
    if (!d || m_layerCount < 2) return;
    // All priorities are read before anything moves, so giving up on an unknown layer cannot leave
    // the order half sorted.
    uint32_t prio[256];
    for (uint32_t i = 0; i < m_layerCount; ++i) {
        GLayer** l = d->LayerById(m_layerOrder[i]);
        if (!l) return;  // a layer the drawing does not know: the order stays as it is
        prio[i] = (*l)->Prior();
    }
    // Insertion sort: stable, so layers of equal priority keep their relative order.
    for (uint32_t i = 1; i < m_layerCount; ++i) {
        uint32_t id = m_layerOrder[i], p = prio[i];
        uint32_t j = i;
        // The strict comparison is what keeps equal priorities in place: layers 1, 2, 3 with
        // priorities 5, 2, 5 end as 2, 1, 3.
        while (j > 0 && prio[j - 1] > p) {
            m_layerOrder[j] = m_layerOrder[j - 1];
            prio[j] = prio[j - 1];
            --j;
        }
        m_layerOrder[j] = id;
        prio[j] = p;
    }
}

// The result is a place in walking order, not a bucket key; 0xFFFFFFFF means the group has no such
// layer.
uint32_t GGroup::IndexOfLayer(uint32_t id) const
{
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (m_layerOrder[i] == id) return i;
    return 0xFFFFFFFF;
}

uint32_t GGroup::LayerIdAt(uint32_t index) const
{
    return index < m_layerCount ? m_layerOrder[index] : 0xFFFFFFFF;
}

// Creates the bucket on first use, but only for a layer that AddLayerId has entered; any other id
// gives null.
GGroup::LayerList* GGroup::GetLayerBucket(uint32_t layerId)
{
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (m_firstUse[i] == layerId)
            return &m_buckets.FindOrAdd(i);
    return nullptr;
}

// The const counterpart of GetLayerBucket: it creates nothing, so callers must expect null even
// for a layer the group knows.
const GGroup::LayerList* GGroup::FindLayerBucket(uint32_t layerId) const
{
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (m_firstUse[i] == layerId)
            return m_buckets.Peek(i);
    return nullptr;
}

GGroup::LayerList* GGroup::BucketOf(GGraph* g) { return g ? GetLayerBucket(g->LayerId()) : nullptr; }

// ---------------------------------------------------------------- insertion

GGraph::Position GGroup::FinishInsert(GGraph* g, Position pos)
{
    // The statistics read the member's flags as they are now. A later change of selection, lock,
    // validity or closure has to go through the setters that keep the owner's bookkeeping, or the
    // counters drift.
    OnMemberAdded(g);
    g->SetPosition(pos);
    g->SetOwner(this);
    g->SetDomain(Domain());
    return pos;
}

GGraph::Position GGroup::AddHead(GGraph* g)
{
    // A null, invalid or layerless object is refused, as is the group itself. The null result
    // means the caller still owns the object.
    if (!g || !g->IsValid() || g->LayerId() > 255 || g == this) return nullptr;
    if (!g->IsClosed()) SetClosed(0);
    // The layer must be entered before the bucket is asked for, since GetLayerBucket returns null
    // for an unknown id.
    AddLayerId(g->LayerId());
    return FinishInsert(g, GetLayerBucket(g->LayerId())->AddHead(g));
}

GGraph::Position GGroup::AddTail(GGraph* g)
{
    if (!g || !g->IsValid() || g->LayerId() > 255 || g == this) return nullptr;
    // One open member is enough to make the whole group open.
    if (!g->IsClosed()) SetClosed(0);
    AddLayerId(g->LayerId());
    return FinishInsert(g, GetLayerBucket(g->LayerId())->AddTail(g));
}

GGraph::Position GGroup::AddMember(GGraph* g) { return AddTail(g); }

GGraph::Position GGroup::Adopt(std::unique_ptr<GGraph> g, Position after)
{
    // Ownership passes only on success. When the insertion is refused, g still holds the object
    // and destroys it on return, so callers must not use their raw pointer after a null result.
    const Position pos = after ? InsertAfter(after, g.get()) : AddTail(g.get());
    if (pos)
        g.release();
    return pos;
}

GGraph::Position GGroup::AdoptHead(std::unique_ptr<GGraph> g)
{
    const Position pos = AddHead(g.get());
    if (pos)
        g.release();
    return pos;
}

GGraph::Position GGroup::InsertAfter(Position pos, GGraph* g) { return InsertBeside(pos, g, true); }

GGraph::Position GGroup::InsertBefore(Position pos, GGraph* g) { return InsertBeside(pos, g, false); }

GGraph::Position GGroup::InsertBeside(Position pos, GGraph* g, bool after)
{
    if (!g || !g->IsValid() || g->LayerId() > 255 || g == this) return nullptr;
    if (g->IsClosed()) SetClosed(1);
    AddLayerId(g->LayerId());
    MemberList* b = GetLayerBucket(g->LayerId());
    Position at;
    // A position is a node of one layer's list, so it can serve as neighbour only for an object on
    // that same layer.
    if (pos && *pos && (*pos)->LayerId() == g->LayerId())
        at = after ? b->InsertAfter(pos, g) : b->InsertBefore(pos, g);
    else
        at = after ? b->AddTail(g) : b->AddHead(g);  // pos is not on g's layer: the layer's end
    return FinishInsert(g, at);
}

GGraph::Position GGroup::InsertAfterMember(GGraph* after, GGraph* g)
{
    return after ? InsertAfter(after->GetPosition(), g) : AddTail(g);
}

GGraph::Position GGroup::InsertBeforeMember(GGraph* before, GGraph* g)
{
    // Without a neighbour the object goes to the tail here too, not to the head.
    return before ? InsertBefore(before->GetPosition(), g) : AddTail(g);
}

// ---------------------------------------------------------------- removal

GGraph::Position GGroup::Remove(Position pos, bool destroy)
{
    if (!pos || !*pos) return nullptr;
    GGraph* m = *pos;
    // The successor is looked up while pos is still linked. It is returned so that a caller can
    // remove while walking, and it may be an invalid member.
    Position next = NextMember(pos, false);
    GGroup* owner = m->Owner() ? m->Owner() : this;
    LayerList* bucket = owner->BucketOf(m);
    // The counters are taken down while the member is alive, because OnMemberRemoved reads its
    // type, flags and layer.
    if (m->IsValid()) OnMemberRemoved(m);
    std::unique_ptr<GGraph> doomed(destroy ? m : nullptr);  // unlinked first, then destroyed
    // With destroy false the member is only unlinked and belongs to the caller again.
    if (bucket) bucket->RemoveAt(pos);
    return next;
}

// With destroy false the members are left alone, including their owner and position links.
// TakeMembers relies on this after it has set those links to the new group.
void GGroup::Clear(bool destroy)
{
    for (uint32_t i = 0; i < m_layerCount; ++i) {
        // Buckets are reached through the first-use ids because those give the bucket keys.
        LayerList* b = GetLayerBucket(m_firstUse[i]);
        if (!b) continue;
        if (destroy)
            b->DeleteAll();
        else
            b->RemoveAll();
    }
    m_buckets.RemoveAll();
    m_layerCount = 0;
    std::memset(m_layerOrder, 0, sizeof m_layerOrder);
    std::memset(m_firstUse, 0, sizeof m_firstUse);
    std::memset(m_layerMembers, 0, sizeof m_layerMembers);
    // These lists only borrow their members, so they are emptied with RemoveAll and never delete
    // anything. A new side list has to be added here, in OnMemberRemoved and in TakeMembers.
    for (MemberList* l : {&m_drills, &m_open, &m_lines, &m_solids, &m_selected, &m_closedList, &m_arrays, &m_groups}) l->RemoveAll();
    m_selectedDrillCount = m_openSolidCount = m_selectedOpenSolidCount = m_selectedPolygonCount = m_polygonCount = 0;
    m_selectedLine1 = m_selectedLine2 = m_selectedGroupCount = m_selectedArrayCount = 0;
    m_lockedCount = m_selectedLockedCount = m_selectedClosedCount = 0;
    m_memberCount = 0;
    // Keeps the label coordinates and clears only the flag that they were set.
    StoreLabelPoint(LabelPointRef(), 0);
}

void GGroup::DeleteSelected(bool destroy)
{
    // Works on a copy of the list, because OnMemberRemoved takes entries out of m_selected during
    // the loop.
    MemberList chosen(m_selected);
    for (Position p = chosen.GetHeadPosition(); p; p = chosen.GetNext(p)) {
        GGraph* m = *p;
        // An invalid member stays in the group and merely drops out of the selection at the end.
        if (!m->IsValid()) continue;
        LayerList* bucket = BucketOf(m);
        Position at = m->GetPosition();
        OnMemberRemoved(m);
        std::unique_ptr<GGraph> doomed(destroy ? m : nullptr);
        if (bucket && at) bucket->RemoveAt(at);
    }
    m_selected.RemoveAll();
}

// ---------------------------------------------------------------- iteration

GGraph::Position GGroup::FirstMember(bool validOnly) const
{
    for (uint32_t i = 0; i < m_layerCount; ++i) {
        // A layer may have no bucket or an empty one, so the search goes on until some layer
        // yields a member.
        const MemberList* b = FindLayerBucket(m_layerOrder[i]);
        for (Position p = b ? b->GetHeadPosition() : nullptr; p; p = b->GetNext(p))
            if (!validOnly || (*p)->IsValid()) return p;
    }
    return nullptr;
}

GGraph::Position GGroup::LastMember(bool validOnly) const
{
    // Counts down without wrapping the unsigned index: for three layers i takes the values 2, 1,
    // 0.
    for (uint32_t i = m_layerCount; i-- > 0;) {
        const MemberList* b = FindLayerBucket(m_layerOrder[i]);
        for (Position p = b ? b->GetTailPosition() : nullptr; p; p = b->GetPrev(p))
            if (!validOnly || (*p)->IsValid()) return p;
    }
    return nullptr;
}

GGraph::Position GGroup::NextMember(Position pos, bool validOnly) const
{
    if (!pos || !*pos || (*pos)->LayerId() > 255) return nullptr;
    // The layer is found from the member itself, so pos must still be linked and the member's
    // layer id unchanged since it was inserted.
    uint32_t idx = IndexOfLayer((*pos)->LayerId());
    if (idx == 0xFFFFFFFF) return nullptr;
    const MemberList* b = FindLayerBucket(m_layerOrder[idx]);
    for (Position p = b ? b->GetNext(pos) : nullptr; p; p = b->GetNext(p))
        if (!validOnly || (*p)->IsValid()) return p;
    // Once the member's own layer is used up, the following layers are searched, each from its
    // head.
    for (uint32_t i = idx + 1; i < m_layerCount; ++i) {
        const MemberList* nb = FindLayerBucket(m_layerOrder[i]);
        for (Position p = nb ? nb->GetHeadPosition() : nullptr; p; p = nb->GetNext(p))
            if (!validOnly || (*p)->IsValid()) return p;
    }
    return nullptr;
}

GGraph::Position GGroup::PrevMember(Position pos, bool validOnly) const
{
    // A null position starts the backward walk at the end, whereas NextMember returns null for it.
    if (!pos) return LastMember(validOnly);
    if (!*pos || (*pos)->LayerId() > 255) return nullptr;
    uint32_t idx = IndexOfLayer((*pos)->LayerId());
    if (idx == 0xFFFFFFFF) return nullptr;
    const MemberList* b = FindLayerBucket(m_layerOrder[idx]);
    for (Position p = b ? b->GetPrev(pos) : nullptr; p; p = b->GetPrev(p))
        if (!validOnly || (*p)->IsValid()) return p;
    // Earlier layers are entered at their tails, so this is the exact reverse of NextMember.
    for (uint32_t i = idx; i-- > 0;) {
        const MemberList* pb = FindLayerBucket(m_layerOrder[i]);
        for (Position p = pb ? pb->GetTailPosition() : nullptr; p; p = pb->GetPrev(p))
            if (!validOnly || (*p)->IsValid()) return p;
    }
    return nullptr;
}

GGraph* GGroup::NextGraph(GGraph* g)
{
    if (!g) {
        Position p = FirstMember(false);
        return p ? *p : nullptr;
    }
    // the next valid member of its own layer, else the preceding layers, each from its first member
    MemberList* b = BucketOf(g);
    if (!b || !g->GetPosition()) return nullptr;
    for (Position p = b->GetNext(g->GetPosition()); p; p = b->GetNext(p))
        if ((*p)->IsValid()) return *p;
    uint32_t idx = IndexOfLayer(g->LayerId());
    for (uint32_t i = idx; i != 0xFFFFFFFF && i-- > 0;) {
        MemberList* pb = GetLayerBucket(m_layerOrder[i]);
        for (Position p = pb ? pb->GetHeadPosition() : nullptr; p; p = pb->GetNext(p))
            if ((*p)->IsValid()) return *p;
    }
    return nullptr;
}

GGraph* GGroup::PrevGraph(GGraph* g, bool validOnly)
{
    // A member of another group is refused, since its position belongs to that group's lists.
    if (!g || g->Owner() != this) return nullptr;
    Position p = PrevMember(g->GetPosition(), validOnly);
    return p ? *p : nullptr;
}

// The successor is fetched after f has run, so f must not remove or destroy the member it gets.
// The walk cannot be cut short either; callers that need only the first match keep a flag and do
// nothing for the rest.
template <typename F>
void GGroup::ForEachMember(bool validOnly, F f) const
{
    for (Position p = FirstMember(validOnly); p; p = NextMember(p, validOnly)) f(*p);
}

// ---------------------------------------------------------------- counting and queries

uint32_t GGroup::CountMembers(bool recursive)
{
    if (!recursive) return m_memberCount;
    // The recursive count replaces a nested group by its contents. Two lines and a group of three
    // valid lines give 3 without recursion and 5 with it.
    uint32_t n = 0;
    ForEachMember(true, [&](GGraph* m) {
        if (IsGroup(m)) n += static_cast<GGroup*>(m)->CountMembers(true);
        else n += 1;  // an array counts its members itself once it exists
    });
    return n;
}

namespace {

// A member without extent (an empty label, an arc with no outline) leaves the
// box it is given untouched; it must not pull the group's box to the origin.
void MergeMemberBox(GGraph* m, GBox& acc, bool& first)
{
    // The box starts inside out, so one that a member leaves untouched fails the min <= max test
    // below.
    const double inf = std::numeric_limits<double>::infinity();
    GBox b(GPoint(inf, inf, inf), GPoint(-inf, -inf, -inf));
    m->GetBoundRect(b);
    // Written as a negated test so that not-a-number coordinates are turned away as well.
    if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) return;
    // The first real box replaces acc instead of widening it, so whatever acc held before has no
    // influence.
    if (first) { acc = b; first = false; return; }
    if (b.min.x < acc.min.x) acc.min.x = b.min.x;
    if (b.min.y < acc.min.y) acc.min.y = b.min.y;
    if (b.max.x > acc.max.x) acc.max.x = b.max.x;
    if (b.max.y > acc.max.y) acc.max.y = b.max.y;
}

} // namespace

void GGroup::GetProcessBoundRect(GBox& box)
{
    bool first = true;
    ForEachMember(true, [&](GGraph* m) {
        // Members whose process value is 0 do not count. If none is left, the caller's box stays
        // as it was.
        if (m->Process()) MergeMemberBox(m, box, first);
    });
}

int GGroup::HasExplodable()
{
    int found = 0;
    ForEachMember(true, [&](GGraph* m) {
        // A locked member is skipped, and a locked nested group with everything inside it.
        if (found || m->IsLocked()) return;
        if (IsGroup(m)) found = static_cast<GGroup*>(m)->HasExplodable();
        else if (m->Answers(ExplodeMode::Flatten)) found = 1;
    });
    return found;
}

uint32_t GGroup::ArrayCount(bool selectedOnly)
{
    // Counts the arrays that are direct members; those inside nested groups are not included.
    if (!selectedOnly) return m_arrays.GetCount();
    uint32_t n = 0;
    for (Position p = m_arrays.GetHeadPosition(); p; p = m_arrays.GetNext(p))
        if ((*p)->IsSelected()) ++n;
    return n;
}

int GGroup::HasArrays(uint32_t mode)
{
    if (mode == 1) {
        // Mode 1 asks for selected arrays at any depth, and nested groups are searched whether or
        // not they are selected themselves.
        if (m_selectedArrayCount) return 1;
        for (Position p = m_groups.GetHeadPosition(); p; p = m_groups.GetNext(p))
            if (static_cast<GGroup*>(*p)->HasArrays(1)) return 1;
        return 0;
    }
    if (!m_arrays.IsEmpty()) return 1;
    if (m_selected.GetCount() > m_groups.GetCount()) {
        for (Position p = m_groups.GetHeadPosition(); p; p = m_groups.GetNext(p))
            if (static_cast<GGroup*>(*p)->HasArrays(mode)) return 1;
    } else {
        for (Position p = m_selected.GetHeadPosition(); p; p = m_selected.GetNext(p))
            if (IsGroup(*p) && static_cast<GGroup*>(*p)->HasArrays(mode)) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- statistics

void GGroup::Adjust(uint32_t& count, int delta)
{
    // Lowering a counter stops at zero: 0 with delta -1 stays 0 instead of wrapping round to
    // 4294967295.
    if (delta > 0) count += uint32_t(delta);
    else if (count >= uint32_t(-delta)) count -= uint32_t(-delta);
    else count = 0;
}

// Takes out the first match and returns at once, since the walk cannot go on from a removed node.
// The lists therefore must not hold a member twice.
void GGroup::RemoveFrom(MemberList& list, GGraph* m)
{
    for (Position p = list.GetHeadPosition(); p; p = list.GetNext(p))
        if (*p == m) { list.RemoveAt(p); return; }
}

void GGroup::AdjustLockCounts(bool selected, int delta)
{
    // m_lockedCount covers all locked members and m_selectedLockedCount those of them that are
    // selected, so a selected one changes both.
    if (selected) Adjust(m_selectedLockedCount, delta);
    Adjust(m_lockedCount, delta);
}

void GGroup::AddToOpenList(GGraph* m)
{
    // The test keeps entries unique, because RemoveFrom would leave a second one behind.
    if (!ListHas(m_open, m)) m_open.AddTail(m);
}

void GGroup::OnMemberAdded(GGraph* m)
{
    ++m_memberCount;
    if (m->IsSelected()) AddSelected(m);
    if (m->IsLocked()) ++m_lockedCount;
    const bool line = IsLine(m), solid = line && IsSolidLine(m);
    const bool usable = !m->IsLocked() && m->Process();
    // A closed line is listed whatever IsSolidLine says, an open one only when solid. Locked lines
    // and those with process 0 enter neither line list, yet an open solid one still counts in
    // m_openSolidCount.
    if (m->IsClosed()) {
        m_closedList.AddTail(m);
        if (line && usable) { m_lines.AddTail(m); m_solids.AddTail(m); }
    } else {
        if (solid && usable) { m_lines.AddTail(m); m_solids.AddTail(m); }
        if (solid || HasOpenSolid(m)) ++m_openSolidCount;
    }
    if (m->Type() == GT_ARRAY) m_arrays.AddTail(m);
    if (IsGroup(m)) m_groups.AddTail(m);
    if (m->Type() == GT_POLYGON) ++m_polygonCount;
    // A nested group that holds drills is entered itself, standing for all of its drills.
    if (m->Type() == GT_DRILL || HasDrills(m)) m_drills.AddTail(m);
    InvalidateBox();
    IncLayerMemberCount(m->LayerId());
}

void GGroup::OnMemberRemoved(GGraph* m)
{
    Adjust(m_memberCount, -1);
    // Must run before the lists are emptied below: RemoveSelected does nothing for a member that
    // is no longer in m_selected.
    if (m->IsSelected()) RemoveSelected(m);
    if (m->IsLocked()) Adjust(m_lockedCount, -1);
    const bool solid = IsLine(m) && IsSolidLine(m);
    // Repeats the test made on insertion with the member's present state, so the counter comes out
    // right only if changes in between were reported to the group.
    if (!m->IsClosed() && (solid || HasOpenSolid(m))) Adjust(m_openSolidCount, -1);
    if (m->Type() == GT_POLYGON) Adjust(m_polygonCount, -1);
    // The member leaves every list, whatever its state is now, so no list keeps a stale entry.
    for (MemberList* l : {&m_closedList, &m_lines, &m_solids, &m_arrays, &m_groups, &m_drills, &m_open, &m_selected})
        RemoveFrom(*l, m);
    InvalidateBox();
    DecLayerMemberCount(m->LayerId());
}

void GGroup::AddSelected(GGraph* m)
{
    if (!m->IsValid()) return;
    // Appended without a search for duplicates, so this must be called once per change to
    // selected.
    m_selected.AddTail(m);
    const bool line = IsLine(m), solid = line && IsSolidLine(m);
    const bool usable = !m->IsLocked() && m->Process();
    if (m->IsLocked()) ++m_selectedLockedCount;
    if (m->Type() == GT_ARRAY) ++m_selectedArrayCount;
    if (m->IsClosed()) {
        ++m_selectedClosedCount;
        if (line && usable) { ++m_selectedLine1; ++m_selectedLine2; }
    } else {
        if (solid && usable) { ++m_selectedLine1; ++m_selectedLine2; }
        if (solid || HasOpenSolid(m)) ++m_selectedOpenSolidCount;
        // The open list is tied to the selection: bent open paths enter it here and leave it in
        // RemoveSelected.
        if (((solid && IsPathLine(m)) || m->Type() == GT_NEWBEZIER) && IsBentOpenPath(m)) AddToOpenList(m);
    }
    if (IsGroup(m)) ++m_selectedGroupCount;
    if (m->Type() == GT_POLYGON) ++m_selectedPolygonCount;
    if (m->Type() == GT_DRILL || HasDrills(m)) ++m_selectedDrillCount;
}

void GGroup::RemoveSelected(GGraph* m)
{
    // The membership test makes a second call harmless; without it the counters would drop twice.
    if (!m->IsValid() || !ListHas(m_selected, m)) return;
    const bool line = IsLine(m), solid = line && IsSolidLine(m);
    const bool usable = !m->IsLocked() && m->Process();
    if (m->IsLocked()) Adjust(m_selectedLockedCount, -1);
    if (m->Type() == GT_ARRAY) Adjust(m_selectedArrayCount, -1);
    if (m->IsClosed()) {
        Adjust(m_selectedClosedCount, -1);
        if (line && usable) { Adjust(m_selectedLine1, -1); Adjust(m_selectedLine2, -1); }
    } else {
        if (solid && usable) { Adjust(m_selectedLine1, -1); Adjust(m_selectedLine2, -1); }
        if (solid || HasOpenSolid(m)) Adjust(m_selectedOpenSolidCount, -1);
    }
    // Done without asking for the shape, so a path that is no longer bent leaves the list too.
    RemoveFrom(m_open, m);
    if (IsGroup(m)) Adjust(m_selectedGroupCount, -1);
    if (m->Type() == GT_POLYGON) Adjust(m_selectedPolygonCount, -1);
    if (m->Type() == GT_DRILL || HasDrills(m)) Adjust(m_selectedDrillCount, -1);
    RemoveFrom(m_selected, m);
}

// ---------------------------------------------------------------- virtual operations

namespace {
void RotatePoint(GPoint& p, const GPoint& c, double a)
{
    // Both differences are taken before p changes, as each result needs both. The angle is in
    // radians: (2, 0) turned by pi/2 about the origin becomes (0, 2).
    double x = p.x - c.x, y = p.y - c.y;
    p.x = c.x + std::cos(a) * x - std::sin(a) * y;
    p.y = c.y + std::sin(a) * x + std::cos(a) * y;
}

void MirrorPoint(GPoint& p, const GPoint& p1, const GPoint& p2)
{
    // A vertical axis has no slope and would divide by zero. With the axis at x = 3, a point at x
    // = 1 goes to 5.
    if (ApproxEqual(p1.x, p2.x)) { p.x = 2 * p1.x - p.x; return; }
    // Mirrors at the line y = kx + b. For k = 1 and b = 0 the point (2, 0) becomes (0, 2).
    double k = (p2.y - p1.y) / (p2.x - p1.x), b = p1.y - k * p1.x;
    double x = p.x, y = p.y, d = 1 + k * k;
    p.x = ((1 - k * k) * x + 2 * k * y - 2 * k * b) / d;
    p.y = (2 * k * x - (1 - k * k) * y + 2 * b) / d;
}
} // namespace

void GGroup::Move(double dx, double dy, double dz)
{
    if (!Transformable()) return;
    GPoint& lp = LabelPointRef();
    lp.x += dx; lp.y += dy; lp.z += dz;
    // Invalid members are moved along with the others, so they are still in the right place if
    // they become valid again. The other transformations do the same.
    ForEachMember(false, [&](GGraph* m) { m->Move(dx, dy, dz); });
    InvalidateBoxes();
}

void GGroup::Rotate(const GPoint& centre, const double& angle)
{
    if (!Transformable()) return;
    RotatePoint(LabelPointRef(), centre, angle);
    ForEachMember(false, [&](GGraph* m) { m->Rotate(centre, angle); });
    InvalidateBoxes();
}

void GGroup::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (ApproxEqual(kx, 0) && ApproxEqual(ky, 0))) return;
    GPoint& lp = LabelPointRef();
    if (!ApproxEqual(kx, 0)) lp.x += (lp.y - c.y) * kx;
    // The y step uses the x that was just sheared: about the origin with both factors 1, (0, 10)
    // first becomes (10, 10) and then (10, 20).
    if (!ApproxEqual(ky, 0)) lp.y += (lp.x - c.x) * ky;
    ForEachMember(false, [&](GGraph* m) { m->Shear(c, kx, ky); });
    InvalidateBoxes();
}

void GGroup::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two equal points define no axis.
    if (!Transformable() || PointsEqual(p1, p2)) return;
    MirrorPoint(LabelPointRef(), p1, p2);
    ForEachMember(false, [&](GGraph* m) { m->Mirror(p1, p2); });
    UpdateShowText();
    InvalidateBoxes();
}

void GGroup::Scale(const GPoint& c, double sx, double sy)
{
    if (!Transformable() || (ApproxEqual(sx, 0) && ApproxEqual(sy, 0))) return;
    GPoint& lp = LabelPointRef();
    // The distance from the centre is scaled, not the coordinate: centre 10, x 14 and factor 0.5
    // give 12.
    lp.x = c.x + (lp.x - c.x) * sx;
    lp.y = c.y + (lp.y - c.y) * sy;
    ForEachMember(false, [&](GGraph* m) { m->Scale(c, sx, sy); });
    InvalidateBoxes();
}

uint32_t GGroup::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid()) return 0;
    uint64_t size = kFlatSize;
    // A null buffer makes each member report its size without writing. The sum is kept in 64 bits
    // so that it cannot wrap before the limit is tested.
    ForEachMember(false, [&](GGraph* m) { size += m->WriteFlat(0, nullptr); });
    if (flatsize::Exceeds(size)) return 0;
    // Callers can ask for the size first and write in a second call; a buffer that is too small is
    // left untouched.
    if (!buffer || capacity < size) return uint32_t(size);
    WriteFlatCommon(buffer, uint32_t(size));
    FlatGroupRecord tail;
    // The common part is read back, completed with the group's own fields and stored again, so
    // this must follow WriteFlatCommon.
    std::memcpy(&tail, buffer, sizeof tail);
    tail.CombinationFlag = m_groupCombination;
    tail.reserved2428 = 0;
    std::memcpy(buffer, &tail, sizeof tail);
    WriteMembersFlat(buffer + kFlatSize, uint32_t(size) - kFlatSize);
    return uint32_t(size);
}

// The members' records one after the other. Many of them are written on all
// cores, each into its place: the offsets are the sums of the sizes before.
void GGroup::WriteMembersFlat(uint8_t* out, uint32_t capacity) const
{
    std::vector<GGraph*> members;
    std::vector<uint32_t> offsets;
    members.reserve(m_memberCount);
    offsets.reserve(m_memberCount + 1);
    uint32_t off = 0;
    ForEachMember(false, [&](GGraph* m) {
        uint32_t need = m->WriteFlat(0, nullptr);
        // A member that reports 0 takes no space. Since off never passes capacity, the subtraction
        // cannot wrap.
        if (need == 0 || need > capacity - off) return;
        members.push_back(m);
        offsets.push_back(off);
        off += need;
    });
    // One closing offset lets the last size be computed like the others: sizes 3000 and 2500 give
    // offsets 0, 3000, 5500.
    offsets.push_back(off);
    auto write = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) members[i]->WriteFlat(offsets[i + 1] - offsets[i], out + offsets[i]);
    };
    constexpr size_t kMinMembersPerThread = 2048;
    // hardware_concurrency may return 0 when the number is not known.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Each thread needs 2048 members to be worthwhile, with eight threads at most: 5000 members
    // use two, and fewer than 4096 are written by the caller alone.
    const size_t threads = std::min<size_t>({cores, 8, members.size() / kMinMembersPerThread});
    if (threads < 2) {
        write(0, members.size());
        return;
    }
    // Even shares of bytes, not of members: records differ a lot in size.
    std::vector<size_t> cut(threads + 1, members.size());
    cut[0] = 0;
    for (size_t t = 1, i = 0; t < threads; ++t) {
        // Multiplied in 64 bits to avoid overflow. For 9000 bytes and three threads the targets
        // are 3000 and 6000; each cut falls on the first member that starts at or after its
        // target.
        const uint64_t target = uint64_t(off) * t / threads;
        while (i < members.size() && offsets[i] < target) ++i;
        cut[t] = i;
    }
    std::vector<std::thread> pool;
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto share = [&](size_t t) {
        // An exception that left a thread's function would end the program, so it is kept and
        // thrown again on the calling thread.
        try {
            write(cut[t], cut[t + 1]);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            failure = std::current_exception();
        }
    };
    // Room is made before any thread runs, so adding one later never has to reallocate the pool.
    pool.reserve(threads);
    for (size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(share, t);
        } catch (...) {
            share(t); // no thread to be had: this one writes the share
        }
    }
    share(0);
    // All threads are joined before anything is thrown: they use local variables of this call, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
}

void GGroup::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid() || !target) return;
    // A group that does not answer the mode is passed on whole, as a clone.
    if (!Answers(mode)) {
        target->Adopt(std::unique_ptr<GGraph>(Clone()), after);
        return;
    }
    auto out = std::make_unique<GGroup>();
    // A new object's layer id is 0xFFFFFFFF, which the target would refuse, so it has to be set
    // before Adopt.
    out->StoreLayerId(LayerId());
    ForEachMember(false, [&](GGraph* m) {
        // Objects no larger than their unit in both directions are dropped: with unit 50, one of
        // 30 by 40 goes and one of 30 by 60 stays. Drills and delays are exempt from this size
        // test.
        if (m->Type() != GT_DRILL && m->Type() != GT_DELAY) {
            GBox b;
            m->GetBoundRect(b);
            if (b.Width() <= m->Unit() && b.Height() <= m->Unit()) return;
        }
        m->Explode(out.get(), nullptr, mode);
    });
    target->Adopt(std::move(out), after);
}

// Unlike Explode, this puts the pieces of all nested groups directly into target, without a group
// around them.
void GGroup::ExplodeAll(GGroup* target)
{
    if (!IsValid() || !target) return;
    ForEachMember(false, [&](GGraph* m) {
        if (IsGroup(m)) static_cast<GGroup*>(m)->ExplodeAll(target);
        else m->Explode(target, nullptr, ExplodeMode::Flatten);
    });
}

void GGroup::BuildContour(GGroup*, Position, const void*) {}

int GGroup::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const
{
    if (!IsValid()) return 0;
    // Bit 1 asks only whether some member is hit. The caller's tolerance is not changed in this
    // case.
    if (flags & 1) {
        int hit = 0;
        ForEachMember(false, [&](GGraph* m) {
            if (hit) return;
            // Tolerance and flags are in and out arguments, so each member gets fresh copies.
            double tol = tolerance;
            uint32_t f = 1;
            if (m->HitTest(pt, tol, f, nearest)) hit = 1;
        });
        flags = hit ? 1 : 0;
        return hit;
    }
    double best = tolerance;
    uint32_t code = 0;
    const uint32_t in = flags;
    // Only a box that is already cached is used; none is computed for the test.
    if ((in & 2) && IsBoxValid()) {
        GPoint c = CachedBox().Centre();
        double d = std::hypot(pt.x - c.x, pt.y - c.y);
        if (d < best) { best = d; code = 8; if (nearest) *nearest = c; }
    }
    for (uint32_t kind : {4u, 8u}) {
        if (!(in & kind)) continue;
        ForEachMember(false, [&](GGraph* m) {
            // The best distance so far goes in as the tolerance and the member's value is taken
            // over on a hit, so the search narrows from member to member.
            double tol = best;
            uint32_t f = kind;
            if (m->HitTest(pt, tol, f, nearest)) { best = tol; code = kind; }
        });
    }
    tolerance = best;
    flags = code;
    return code ? 1 : 0;
}

void GGroup::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid()) return;
    ForEachMember(false, [&](GGraph* m) {
        // The group's switch overrides that of each member, and nested groups hand it on in the
        // same way.
        m->SetSizeLabelSwitch(SizeLabelSwitch());
        m->DrawPreview(scale, dc, ox, oy, w, h);
    });
    // The group's own label comes last and therefore lies over its members.
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}

void GGroup::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                  int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t fill)
{
    // Filled, the closed lines of one colour make one even-odd region, so that an
    // outline inside another (a glyph's counter, a symbol's light ring) is a hole.
    // Regions fill after the outlines, in the order of each colour's last line.
    struct Region {
        uint32_t color;
        std::vector<DevPoint> points;
    };
    std::vector<Region> regions;
    const PolylineHooks& hooks = GetPolylineHooks();
    ForEachMember(false, [&](GGraph* m) {
        std::vector<DevPoint> ring;
        // Without fill, context or hook, or when the hook yields no ring for this member, the
        // member draws itself with the caller's fill value.
        if (!fill || !dc || !hooks.fillRing || !hooks.fillRing(m, mapDc, origin, ring)) {
            m->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill);
            return;
        }
        // Only the outline is drawn here, with fill 0, because the region is filled after the
        // loop.
        m->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, 0);
        auto same = std::find_if(regions.begin(), regions.end(), [&](const Region& r) { return r.color == m->Color(); });
        Region region{m->Color(), {}};
        // A region that gets another ring moves to the end of the list: lines coloured red, blue,
        // red fill blue first and red second.
        if (same != regions.end()) {
            region = std::move(*same);
            regions.erase(same);
        }
        AppendRing(region.points, ring);
        regions.push_back(std::move(region));
    });
    // Regions exist only if dc was not null, so no further test is needed.
    for (const Region& r : regions) dc->fillPolygon(r.points.data(), r.points.size(), FillMode::Alternate, r.color);
    GBox box;
    GetBoundRect(box);
    // The label may be a fifth of the shorter side: a box of 1000 by 400 gives 80. The range test
    // below protects the cast to int32_t, and its fallback 0 makes DrawShowText return without
    // drawing.
    const double side = std::fmin(box.Width(), box.Height()) / 5.0;
    DrawShowText(1.0, dc, origin.x, origin.y, 0, 0, side >= 0 && side < 2147483647.0 ? int32_t(side) : 0, 1, mapDc, memDc);
}

// Vertex handles through the polyline's own node marks, so that they show also
// when more than one member is selected.
void GGroup::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                         int32_t mode, uint32_t background, const double query[4])
{
    const PolylineHooks& hooks = GetPolylineHooks();
    // Handles are shown only for groups with the combination flag. A hook may be null, so each is
    // tested before use.
    if (!IsValid() || !m_groupCombination || mode == 0 || !hooks.drawNodeMarks) return;
    ForEachMember(false, [&](GGraph* m) {
        if (IsLine(m)) hooks.drawNodeMarks(m, scale, dc, ox, oy, w, h, mode, background, query);
    });
}

void GGroup::ClearNodeSelection()
{
    const PolylineHooks& hooks = GetPolylineHooks();
    if (!m_groupCombination || !hooks.clearNodeSelection) return;
    ForEachMember(false, [&](GGraph* m) {
        if (IsLine(m)) hooks.clearNodeSelection(m);
    });
}

void GGroup::DrawNodeDrag(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                          uint32_t background, const GVector& offset)
{
    const PolylineHooks& hooks = GetPolylineHooks();
    if (!m_groupCombination || !dc || !hooks.drawNodeDrag) return;
    ForEachMember(false, [&](GGraph* m) {
        if (IsLine(m)) hooks.drawNodeDrag(m, scale, dc, ox, oy, w, h, background, offset);
    });
}

void GGroup::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    // A nested group forwards the call to its own members, so the domain reaches every level.
    ForEachMember(false, [&](GGraph* m) { m->SetDomain(domain); });
}

void GGroup::GetBoundRect(GBox& box) const
{
    // The box is rebuilt only after it was marked invalid, and from valid members alone. When none
    // has an extent, the caller's box stays untouched, which is how MergeMemberBox recognises an
    // empty nested group.
    if (!IsBoxValid()) {
        GBox acc = CachedBox();
        bool first = true;
        ForEachMember(true, [&](GGraph* m) { MergeMemberBox(m, acc, first); });
        // Members without extent only: the group has none either.
        if (first) return;
        StoreBox(acc);
    }
    box = CachedBox();
}

void GGroup::SetUnit(double unit)
{
    ForEachMember(false, [&](GGraph* m) { m->SetUnit(unit); });
    StoreUnit(unit);
}

// Sets the group's own colour; the members keep theirs.
void GGroup::SetColor(uint32_t color) { StoreColor(color); }
// The members stay on their layers. An owner finds this group by its layer id, so a nested group
// has to be taken out before the id changes and inserted again afterwards.
void GGroup::SetLayerId(uint32_t layerId) { StoreLayerId(layerId); }

void GGroup::GetEndPoints(uint32_t, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // The start comes from the first valid member and the end from the last, in layer order and
    // not by location. Without valid members both points stay as they were.
    Position first = FirstMember(true), last = LastMember(true);
    if (!first || !last) return;
    GPoint ignore;
    (*first)->GetEndPoints(2, ref, start, ignore);
    (*last)->GetEndPoints(2, ref, ignore, end);
}

void GGroup::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // Nothing is turned or reversed for a group: the end points are only reported, and outAngle is
    // left as it was.
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

void GGroup::SetStartNear(const GPoint&) {}

bool GGroup::Contains(const GPoint& pt) const
{
    if (!IsValid()) return false;
    bool inside = false;
    ForEachMember(true, [&](GGraph* m) { if (!inside && m->Contains(pt)) inside = true; });
    return inside;
}

void GGroup::GetMarkPoint(GPoint& pt) const
{
    Position first = IsValid() ? FirstMember(true) : nullptr;
    // An invalid group or one without valid members reports a default point.
    if (!first) { pt = GPoint(); return; }
    (*first)->GetMarkPoint(pt);
}

int GGroup::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other) return 0;
    GBox ob, mb;
    other->GetBoundRect(ob);
    // The offset shifts the other object, not this group, and the members get the same offset
    // below.
    if (useOffset) ob.Offset(offset.x, offset.y);
    GetBoundRect(mb);
    // The cheap box test spares the walk through the members when the two cannot meet.
    if (!ob.Overlaps(mb)) return 0;
    int r = 0;
    ForEachMember(true, [&](GGraph* m) {
        // Skipping other itself lets a member be tested against its own group. The first non-zero
        // result is kept.
        if (!r && m != other) r = m->Intersects(other, useOffset, offset, crossing);
    });
    return r;
}

int GGroup::IntersectsMembers(GGraph* other, int useOffset, const GVector& offset, GPoint*)
{
    if (!other) return 0;
    GBox ob, mb;
    other->GetBoundRect(ob);
    if (useOffset) ob.Offset(offset.x, offset.y);
    GetBoundRect(mb);
    if (!ob.Overlaps(mb)) return 0;
    int r = 0;
    ForEachMember(true, [&](GGraph* m) {
        // Differs from Intersects in two ways: selected members are left out and no crossing point
        // is reported.
        if (!r && m != other && !m->IsSelected()) r = m->Intersects(other, useOffset, offset, nullptr);
    });
    return r;
}

// A group is its own geometry: callers draw and explode through it. The query is
// const for every graph, and handing out the group itself needs the cast.
GGroup* GGroup::GetGeometry() const { return const_cast<GGroup*>(this); }

void GGroup::TakeMembers(GGroup& other)
{
    // Appending a list to itself while walking it would never end.
    if (&other == this) return;
    if (!other.IsClosed()) SetClosed(0);
    for (uint32_t i = 0; i < other.m_layerCount; ++i) {
        const uint32_t id = other.m_firstUse[i];
        AddLayerId(id);
        MemberList* from = other.GetLayerBucket(id);
        // Never null, because the layer id was entered just above.
        MemberList* to = GetLayerBucket(id);
        for (Position p = from->GetHeadPosition(); p; p = from->GetNext(p)) {
            GGraph* m = *p;
            // The member gets a new node here, and its stored position must follow. The nodes in
            // the old list stay intact, so the walk over it can go on.
            m->SetPosition(to->AddTail(m));
            m->SetOwner(this);
            m->SetDomain(Domain());
        }
        m_layerMembers[id] += other.m_layerMembers[id];
    }
    // Both arrays must name the same lists in the same order, since they are paired by index.
    MemberList* mine[] = {&m_drills, &m_open, &m_lines, &m_solids, &m_selected, &m_closedList, &m_arrays, &m_groups};
    MemberList* theirs[] = {&other.m_drills,   &other.m_open,       &other.m_lines,  &other.m_solids,
                            &other.m_selected, &other.m_closedList, &other.m_arrays, &other.m_groups};
    for (size_t k = 0; k < sizeof mine / sizeof mine[0]; ++k)
        for (Position p = theirs[k]->GetHeadPosition(); p; p = theirs[k]->GetNext(p)) mine[k]->AddTail(*p);
    uint32_t GGroup::*counts[] = {&GGroup::m_selectedDrillCount, &GGroup::m_openSolidCount,
                                  &GGroup::m_selectedOpenSolidCount, &GGroup::m_selectedPolygonCount,
                                  &GGroup::m_polygonCount, &GGroup::m_selectedLine1, &GGroup::m_selectedLine2,
                                  &GGroup::m_selectedGroupCount, &GGroup::m_selectedArrayCount,
                                  &GGroup::m_lockedCount, &GGroup::m_selectedLockedCount,
                                  &GGroup::m_selectedClosedCount, &GGroup::m_memberCount};
    // OnMemberAdded is not called for the moved members, so the counters are added up as they are.
    // A new counter has to be entered in the list above.
    for (uint32_t GGroup::*c : counts) this->*c += other.*c;
    InvalidateBox();
    // Empties the other group without destroying anything, as its members now belong here. It
    // remains usable as an empty group.
    other.Clear(false);
}
