/*
 * Repeats a unit of main members over a grid of rows and columns and keeps leftover members that
 * are placed once. CopyAt and ApplyMirrors turn a grid cell into an offset and mirrorings;
 * BuildCopies uses them to fill a cached group, which hit testing, intersection and normal drawing
 * then work on. The grid step comes from the unit's box, so a change to the members changes the
 * whole layout. Code that edits members or settings therefore has to drop or adjust the cache and
 * invalidate the boxes.
 */
#include "GArray.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>
#include <cstring>

#include "filter/core/FlatHeader.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphFactory.h"
#include "BoundsMeet.h"
#include "GBoxUnion.h"
#include "GLine.h"
#include "ShapeDevice.h"
#include "ShapeRecordIO.h"
#include "ShapeTransform.h"
#include "FlatArrayRecord.h"

namespace {
using Rec = FlatArrayRecord;
// FromFlat and WriteFlat place the first member at kFlatHeadSize, while the fields are addressed
// through Rec; the two must agree.
static_assert(GArray::kFlatHeadSize == sizeof(Rec), "array head size");
} // namespace

using namespace shaperec;

namespace {
// A null group counts as empty. The next position is taken after f has run, so f must not remove
// the current member; callers that empty a group first gather the pointers in a vector.
template <typename F> void ForEachIn(GGroup* g, bool validOnly, F f)
{
    if (!g)
        return;
    for (GGraph::Position p = g->FirstMember(validOnly); p; p = g->NextMember(p, validOnly))
        f(*p);
}

template <typename F> void ForEachIn(const std::unique_ptr<GGroup>& g, bool validOnly, F f)
{
    ForEachIn(g.get(), validOnly, f);
}

// The second point only gives the axis its direction, so the distance of 1000 has no effect on the
// result. MirrorX flips across the vertical line through c: with c.x = 50, x = 20 becomes 80.
void MirrorX(GGraph& g, const GPoint& c) { g.Mirror(c, GPoint(c.x, c.y + 1000, c.z)); }
void MirrorY(GGraph& g, const GPoint& c) { g.Mirror(c, GPoint(c.x + 1000, c.y, c.z)); }
} // namespace

GArray::GArray()
{
    StoreType(GT_ARRAY);
    StoreExplodeMask(0xF5);
    StoreClosed(0);
    StoreMovable(1);
    m_adjust[0] = GPoint(0, 0);
    m_adjust[1] = GPoint(10000, 0);
    m_adjust[2] = GPoint(10000, 10000);
    m_adjust[3] = GPoint(0, 10000);
}

GArray::GArray(const GArray& other) : GArray() { CopyFrom(other); }

// Reads the head's settings only and does not test the length, so the buffer must hold at least
// kFlatHeadSize bytes. FromFlat makes that test, adds the members and corrects the values.
GArray::GArray(const uint8_t* r) : GGraph(r)
{
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = Point(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i);
    m_center = Point(r, offsetof(Rec, center));
    m_row = U32(r, offsetof(Rec, row));
    m_column = U32(r, offsetof(Rec, column));
    m_rowInterval = F64(r, offsetof(Rec, row_interval));
    m_columnInterval = F64(r, offsetof(Rec, column_interval));
    m_rowMismatch = F64(r, offsetof(Rec, row_mismatch));
    m_columnMismatch = F64(r, offsetof(Rec, column_mismatch));
    m_rowXMirror = U32(r, offsetof(Rec, row_xmirror));
    m_rowYMirror = U32(r, offsetof(Rec, row_ymirror));
    m_columnXMirror = U32(r, offsetof(Rec, column_xmirror));
    m_columnYMirror = U32(r, offsetof(Rec, column_ymirror));
    m_feedHeight = F64(r, offsetof(Rec, feed_height));
    m_coordType = ArrayCorner(U32(r, offsetof(Rec, coord_type)));
    m_firstCut = U32(r, offsetof(Rec, Array_firstCut));
    m_copyLeftOver = U32(r, offsetof(Rec, CopyLeftOver));
}

// Returns null for a missing or short record, for nesting beyond kMaxFlatDepth and when a member
// is refused. Damaged data behind the head does not fail the array: reading stops there and the
// members found so far stay.
GArray* GArray::FromFlat(const uint8_t* record, uint32_t size, int depth)
{
    if (!record || size < kFlatHeadSize || depth > kMaxFlatDepth)
        return nullptr;
    std::unique_ptr<GArray> a(new GArray(record));
    const uint32_t mainCount = U32(record, offsetof(Rec, main_count));
    uint32_t off = kFlatHeadSize;
    // index counts stored records, including those that yield no member, so the split at
    // main_count follows the position in the record and not the number of members created.
    for (uint32_t index = 0; off < size; ++index) {
        if (size - off < sizeof(FlatRecordHead))
            break;
        FlatRecordHead head;
        std::memcpy(&head, record + off, sizeof head);
        if (head.type < GT_ARRAY || head.type > GT_GPATH)
            break;
        // A member size of 0, below a common part or past the record ends the members here.
        if (head.size < sizeof(FlatGraphRecord) || head.size > size - off)
            break;
        GGraph* m = nullptr;
        // depth + 1 is what ends the recursion for arrays nested in arrays. On refusal the
        // unique_ptr frees the array with the members already adopted.
        if (CreateGraphFromFlat(record + off, head.size, depth + 1, &m) == FlatCreate::Refused)
            return nullptr;
        if (m)
            a->AdoptMember(std::unique_ptr<GGraph>(m), index < mainCount);
        off += head.size;
    }
    // A stored 0 becomes 1, so an array that was read has at least one cell.
    if (a->m_row == 0)
        a->m_row = 1;
    if (a->m_column == 0)
        a->m_column = 1;
    // The negated comparison also turns a NaN into 0.
    if (!(a->m_feedHeight > 0))
        a->m_feedHeight = 0;
    a->m_arrayOffset[0] = a->m_arrayOffset[1] = a->m_arrayOffset[2] = 0;
    return a.release();
}

GArray::~GArray() { ClearGroups(); }

// Leaves the grid settings alone, which Explode relies on when it copies an array and refills it
// with exploded members.
void GArray::ClearGroups()
{
    m_main.reset();
    m_leftover.reset();
    m_cache.reset();
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

// The old groups go first because AdoptMember appends. Copying an array onto itself would thus
// destroy its own source, hence the early return. Members pass through CloneMember, so a polygon
// arrives in the copy as a line.
void GArray::CopyFrom(const GArray& o)
{
    if (this == &o)
        return;
    ClearGroups();
    CopyBaseInPlace(o);
    StoreLabelPoint(o.StoredLabelPoint(), o.IsLabelPointSet() ? 1 : 0);
    InvalidateBox();
    ArrayParamBlock p;
    o.GetArrayParams(p);
    StoreParams(p);
    m_unitBox = o.m_unitBox;
    m_leftoverBox = o.m_leftoverBox;
    ForEachIn(o.m_main, false, [&](GGraph* m) { AdoptMember(CloneMember(m), true); });
    ForEachIn(o.m_leftover, false, [&](GGraph* m) { AdoptMember(CloneMember(m), false); });
}

GGraph* GArray::Clone() const { return new GArray(*this); }

// Works in two calls: without a buffer, or with one that is too small, it writes nothing and
// returns the size needed; with enough room it writes and returns the same size. 0 means the array
// is not valid or the record would exceed the size limit.
uint32_t GArray::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Summed in 64 bits so that many large members cannot wrap the total before it is compared
    // with the limit.
    uint64_t size = kFlatHeadSize;
    ForEachIn(m_main, false, [&](GGraph* m) { size += m->WriteFlat(0, nullptr); });
    ForEachIn(m_leftover, false, [&](GGraph* m) { size += m->WriteFlat(0, nullptr); });
    if (flatsize::Exceeds(size))
        return 0;
    if (!buffer || capacity < size)
        return uint32_t(size);
    WriteFlatCommon(buffer, uint32_t(size));
    for (int i = 0; i < 4; ++i)
        PutPoint(buffer, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, m_adjust[i]);
    PutPoint(buffer, offsetof(Rec, center), m_center);
    PutU32(buffer, offsetof(Rec, row), m_row);
    PutU32(buffer, offsetof(Rec, column), m_column);
    PutF64(buffer, offsetof(Rec, row_interval), m_rowInterval);
    PutF64(buffer, offsetof(Rec, column_interval), m_columnInterval);
    PutF64(buffer, offsetof(Rec, row_mismatch), m_rowMismatch);
    PutF64(buffer, offsetof(Rec, column_mismatch), m_columnMismatch);
    PutU32(buffer, offsetof(Rec, row_xmirror), m_rowXMirror);
    PutU32(buffer, offsetof(Rec, row_ymirror), m_rowYMirror);
    PutU32(buffer, offsetof(Rec, column_xmirror), m_columnXMirror);
    PutU32(buffer, offsetof(Rec, column_ymirror), m_columnYMirror);
    PutF64(buffer, offsetof(Rec, feed_height), m_feedHeight);
    PutU32(buffer, offsetof(Rec, coord_type), uint32_t(m_coordType));
    PutU32(buffer, offsetof(Rec, main_count), m_main ? m_main->CountMembers(false) : 0);
    PutU32(buffer, offsetof(Rec, leftover_count), m_leftover ? m_leftover->CountMembers(false) : 0);
    PutF64(buffer, offsetof(Rec, Array_offset), m_arrayOffset[0]);
    PutF64(buffer, offsetof(Rec, Array_offset[1]), m_arrayOffset[1]);
    PutF64(buffer, offsetof(Rec, Array_offset[2]), m_arrayOffset[2]);
    PutU32(buffer, offsetof(Rec, Array_firstCut), m_firstCut);
    PutF64(buffer, offsetof(Rec, unit), Unit());
    PutU32(buffer, offsetof(Rec, CopyLeftOver), m_copyLeftOver);
    uint32_t off = kFlatHeadSize;
    // Each member gets the room that remains and moves the offset by what it reports. Main members
    // must come before the leftovers because FromFlat tells them apart by order.
    auto put = [&](GGraph* m) { off += m->WriteFlat(uint32_t(size) - off, buffer + off); };
    ForEachIn(m_main, false, put);
    ForEachIn(m_leftover, false, put);
    return uint32_t(size);
}

// ---------------------------------------------------------------- members

std::unique_ptr<GGroup> GArray::NewMemberGroup()
{
    // The group gets the array's domain and layer before a member is added to it.
    auto g = std::make_unique<GGroup>();
    g->SetDomain(Domain());
    g->SetLayerId(LayerId());
    return g;
}

void GArray::DropCache() { m_cache.reset(); }

// Leaves the cache alone on purpose of its callers: those that change the copies call DropCache
// themselves, while Move shifts the cache and keeps it.
void GArray::Edited()
{
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

// The group may refuse g, and nothing is returned to say so; a caller that owns g has to look at
// g->Owner() afterwards, as AdoptMember does.
void GArray::AddMember(GGraph* g)
{
    if (!g)
        return;
    if (!m_main)
        m_main = NewMemberGroup();
    DropCache();
    m_main->AddTail(g);
    Edited();
}

void GArray::AddLeftover(GGraph* g)
{
    if (!g)
        return;
    if (!m_leftover)
        m_leftover = NewMemberGroup();
    DropCache();
    m_leftover->AddTail(g);
    Edited();
}

// Keeps ownership until the group shows up as the owner, so a refused graph is freed on return and
// an accepted one is not freed twice.
void GArray::AdoptMember(std::unique_ptr<GGraph> g, bool main)
{
    if (!g)
        return;
    main ? AddMember(g.get()) : AddLeftover(g.get());
    const GGroup* home = main ? m_main.get() : m_leftover.get();
    if (home && g->Owner() == home)
        g.release();   // else refused by the group: not valid or on no layer
}

GGraph::Position GArray::GetFirstMember() const { return m_main ? m_main->FirstMember() : nullptr; }
GGraph::Position GArray::GetFirstLeftover() const { return m_leftover ? m_leftover->FirstMember() : nullptr; }

// Counts stored members, not copies: 2 main members and 1 leftover give 3, also in a grid of 3 by
// 4.
uint32_t GArray::CountMembers() const
{
    return (m_main ? m_main->CountMembers(false) : 0) + (m_leftover ? m_leftover->CountMembers(false) : 0);
}

// Returns null for a null graph, for a type outside the accepted range and for a polygon that
// yields no line. Callers have to expect that and skip the member.
std::unique_ptr<GGraph> GArray::CloneMember(GGraph* g)
{
    if (!g || g->Type() < GT_ARRAY || g->Type() > GT_GPATH)
        return nullptr;
    if (g->Type() != GT_POLYGON)
        return std::unique_ptr<GGraph>(g->Clone());
    // A polygon is flattened into a temporary group and its first piece is copied as a line. The
    // copy is needed because the piece belongs to temp; name and shop id are then taken from the
    // polygon itself.
    GGroup temp;
    g->Explode(&temp, nullptr, ExplodeMode::Flatten);
    GGraph::Position first = temp.FirstMember();
    GLine* line = first ? dynamic_cast<GLine*>(*first) : nullptr;
    if (!line)
        return nullptr;
    auto copy = std::make_unique<GLine>(*line);
    copy->SetName(g->Name());
    copy->SetShopId(g->ShopId());
    return copy;
}

// Counterpart of StoreParams. CopyFrom passes the settings through this pair, so a new setting has
// to be added to both or copies of an array lose it.
void GArray::GetArrayParams(ArrayParamBlock& p) const
{
    p.center = m_center;
    for (int i = 0; i < 4; ++i)
        p.adjust[i] = m_adjust[i];
    p.row = m_row;
    p.column = m_column;
    p.row_interval = m_rowInterval;
    p.column_interval = m_columnInterval;
    p.row_mismatch = m_rowMismatch;
    p.column_mismatch = m_columnMismatch;
    p.row_xmirror = m_rowXMirror;
    p.row_ymirror = m_rowYMirror;
    p.column_xmirror = m_columnXMirror;
    p.column_ymirror = m_columnYMirror;
    p.feed_height = m_feedHeight;
    p.coord_type = uint32_t(m_coordType);
    std::memcpy(p.Array_offset, m_arrayOffset, sizeof m_arrayOffset);
    p.Array_firstCut = m_firstCut;
    p.CopyLeftOver = m_copyLeftOver;
}

// Plain assignment without range tests: row or column may become 0 here, which is why the grid
// loops and GetBoundRect handle 0. Dropping the cache is left to SetArrayParams.
void GArray::StoreParams(const ArrayParamBlock& p)
{
    m_center = p.center;
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = p.adjust[i];
    m_row = p.row;
    m_column = p.column;
    m_rowInterval = p.row_interval;
    m_columnInterval = p.column_interval;
    m_rowMismatch = p.row_mismatch;
    m_columnMismatch = p.column_mismatch;
    m_rowXMirror = p.row_xmirror;
    m_rowYMirror = p.row_ymirror;
    m_columnXMirror = p.column_xmirror;
    m_columnYMirror = p.column_ymirror;
    m_feedHeight = p.feed_height;
    m_coordType = ArrayCorner(p.coord_type);
    std::memcpy(m_arrayOffset, p.Array_offset, sizeof m_arrayOffset);
    m_firstCut = p.Array_firstCut;
    m_copyLeftOver = p.CopyLeftOver;
}

void GArray::SetArrayParams(const ArrayParamBlock& p)
{
    StoreParams(p);
    DropCache();
    Edited();
}

// Replaces the whole unit and takes ownership of the group; null is ignored, so this cannot be
// used to empty the array.
void GArray::SetMainGroup(std::unique_ptr<GGroup> g)
{
    if (!g)
        return;
    DropCache();
    m_main = std::move(g);
    m_main->SetDomain(Domain());
    m_main->SetLayerId(LayerId());
    Edited();
}

void GArray::RemoveLeftoverGroup()
{
    if (!m_leftover)
        return;
    m_leftover.reset();
    DropCache();
    Edited();
}

void GArray::RemoveLeftover(GGraph* g)
{
    if (m_leftover && g && g->Owner() == m_leftover.get() && g->GetPosition())
        m_leftover->Remove(g->GetPosition(), false);
    DropCache();
    Edited();
}

// Builds the copies on first use, even though the method is const. The result is null if the array
// is not valid or does not answer Generate. The array owns the group, so the pointer must not be
// kept across a call that drops the cache.
GGroup* GArray::GetCache() const
{
    // what Explode without a target and mask 1 builds
    if (!m_cache && IsValid() && Answers(ExplodeMode::Generate))
        BuildCache();
    return m_cache.get();
}

// Fills a local group first and stores it when finished, so m_cache does not point to a half-built
// one.
void GArray::BuildCache() const
{
    auto r = std::make_unique<GGroup>();
    BuildCopies(*r, true);
    m_cache = std::move(r);
}

// Hands out pointers to graphs inside the cache; they stay the array's property and end with the
// cache. The positions compared are the ones BuildCopies marks.
void GArray::CollectCopiesAt(SList<GGraph*>* out, uint32_t row, uint32_t column)
{
    if (!out)
        return;
    GGroup* c = GetCache();
    if (row > m_row || column > m_column || !c)
        return;
    ForEachIn(c, true, [&](GGraph* g) {
        if (g->ArrayRow() == row && g->ArrayColumn() == column)
            out->AddTail(g);
    });
}

void GArray::HighlightCopiesAt(uint32_t row, uint32_t column, uint32_t colour)
{
    SList<GGraph*> found;
    CollectCopiesAt(&found, row, column);
    for (auto p = found.GetHeadPosition(); p; p = found.GetNext(p))
        HighlightGraph(*p, colour);
}

void GArray::HighlightGraph(GGraph* g, uint32_t colour)
{
    if (!g)
        return;
    if (g->Type() == GT_GROUP) {
        ForEachIn(static_cast<GGroup*>(g), true, [&](GGraph* m) { HighlightGraph(m, colour); });
        return;
    }
    // Works as a toggle: a graph that already has the colour turns to 0x00FF00, the next call sets
    // the colour again. The colour it had before the first call is not restored.
    g->SetColor(g->Color() == colour ? 0x00FF00 : colour);
}

// Mirrors about the middle of the group's own box, so the box stays where it is and only its
// content flips. The box is measured once: flipping in x does not change cy.
void GArray::MirrorGroupInBox(GGroup* g, bool flipX, bool flipY)
{
    if (!g)
        return;
    GBox b;
    g->GetBoundRect(b);
    const double cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2;
    if (flipX)
        g->Mirror(GPoint(cx, b.min.y), GPoint(cx, b.max.y));
    if (flipY)
        g->Mirror(GPoint(b.min.x, cy), GPoint(b.max.x, cy));
}

// ---------------------------------------------------------------- grid

GPoint GArray::UnitCentre(uint32_t strength)
{
    const GBox u = UnitBox();
    return GPoint((u.min.x + u.max.x) / 2, (u.min.y + u.max.y) / 2, (u.min.z + u.max.z) / 2, strength);
}

// Built from the members' boxes, including members that are not valid, and not from the group's
// own box.
GBox GArray::GroupBox(GGroup* g)
{
    GBoxUnion box;
    ForEachIn(g, false, [&](GGraph* m) {
        GBox b;
        m->GetBoundRect(b);
        box.Add(b);
    });
    return box.Box();
}

// Measured anew at every call and also stored, so calling it for its effect alone, as Move does,
// refreshes m_unitBox.
GBox GArray::UnitBox() const { return m_unitBox = GroupBox(m_main.get()); }
GBox GArray::LeftoverBox() const { return m_leftoverBox = GroupBox(m_leftover.get()); }

// Orders the cells as a serpentine: odd rows run backwards, so in 3 columns row 1 starts at p = 2.
// step must be below m_column. For a 100 by 50 unit with column interval 10, row interval 5 and
// row mismatch 20, growing towards plus x and y, that cell gets dx = 2 * 110 + 20 = 240 and dy =
// 55.
GArray::GridCopy GArray::CopyAt(uint32_t r, uint32_t step, const GBox& unit) const
{
    GridCopy c;
    c.r = r;
    c.p = (r % 2 == 0) ? step : m_column - 1 - step;
    const double w = unit.Width(), h = unit.Height();
    const double sx = ColumnsTowardsPlusX() ? 1.0 : -1.0, sy = RowsTowardsPlusY() ? 1.0 : -1.0;
    c.dx = sx * (c.p * (w + m_columnInterval) + (r % 2 ? m_rowMismatch : 0.0));
    c.dy = sy * (r * (h + m_rowInterval) + (c.p % 2 ? m_columnMismatch : 0.0));
    return c;
}

// Must run while the graph still lies at the unit's place, before the move by dx and dy, because
// centre is the unit's centre. In a cell with odd row and odd column the two x mirrors, if both
// are set, cancel out.
void GArray::ApplyMirrors(GGraph& g, const GridCopy& c, const GPoint& centre) const
{
    if (c.r % 2) {
        if (m_rowXMirror)
            MirrorX(g, centre);
        if (m_rowYMirror)
            MirrorY(g, centre);
    }
    if (c.p % 2) {
        if (m_columnXMirror)
            MirrorX(g, centre);
        if (m_columnYMirror)
            MirrorY(g, centre);
    }
}

// Repeats the same mirrorings in reverse order; each is its own inverse, so the graph returns to
// the unit's state.
void GArray::UndoMirrors(GGraph& g, const GridCopy& c, const GPoint& centre) const
{
    if (c.p % 2) {
        if (m_columnYMirror)
            MirrorY(g, centre);
        if (m_columnXMirror)
            MirrorX(g, centre);
    }
    if (c.r % 2) {
        if (m_rowYMirror)
            MirrorY(g, centre);
        if (m_rowXMirror)
            MirrorX(g, centre);
    }
}

void GArray::InsertInto(GGroup* target, Position after, std::unique_ptr<GGraph> g)
{
    target->Adopt(std::move(g), after);
}

void GArray::BuildCopies(GGroup& out, bool markPositions) const
{
    // One box serves the whole grid, so every cell uses the same step and mirror centre. If
    // CopiesWithinLimit() is false, the grid stays empty and just the leftovers are added.
    const GBox unit = UnitBox();
    const GPoint centre((unit.min.x + unit.max.x) / 2, (unit.min.y + unit.max.y) / 2, (unit.min.z + unit.max.z) / 2);
    // No rows or no columns: no copies at all.
    for (uint32_t r = 0; m_main && CopiesWithinLimit() && m_column && r < m_row; ++r) {
        for (uint32_t step = 0; step < m_column; ++step) {
            const GridCopy c = CopyAt(r, step, unit);
            ForEachIn(m_main, true, [&](GGraph* m) {
                std::unique_ptr<GGraph> g = CloneMember(m);
                if (!g)
                    return;
                ApplyMirrors(*g, c, centre);
                // Rows are marked in the order of rising y, whichever way the grid grows: with 3
                // rows growing towards minus y, r = 0 is marked 2.
                if (markPositions)
                    g->SetArrayPosition(RowsTowardsPlusY() ? r : m_row - 1 - r, c.p);
                g->Move(c.dx, c.dy, 0);
                out.Adopt(std::move(g));
            });
        }
    }
    // Leftovers come after the copies, once, without offset, mirroring or position mark.
    ForEachIn(m_leftover, true, [&](GGraph* m) { out.Adopt(CloneMember(m)); });
}

// ---------------------------------------------------------------- explode

void GArray::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    // For a mode the array does not answer, it passes on a copy of itself unexploded.
    if (!Answers(mode)) {
        if (target)
            InsertInto(target, after, std::make_unique<GArray>(*this));
        return;
    }
    // Without a target this just makes sure the cache exists. With one, the cached copies are
    // cloned again, so the cache stays usable.
    if (mode == ExplodeMode::Generate) {
        if (!m_cache)
            BuildCache();
        if (target) {
            Position pos = after;
            ForEachIn(m_cache, false, [&](GGraph* m) {
                if (std::unique_ptr<GGraph> g = CloneMember(m)) {
                    Position p = target->Adopt(std::move(g), pos);
                    // Advancing the position keeps the pieces in order behind after. If after is
                    // null it stays null for each piece.
                    if (p && pos)
                        pos = p;
                }
            });
        }
        return;
    }
    if (mode == ExplodeMode::Expand) {
        GGroup t;
        // Fresh copies without position marks are built here because they are moved into the
        // target, which the cached ones must not be.
        BuildCopies(t, false);
        if (target) {
            Position pos = after;
            std::vector<GGraph*> moved;
            ForEachIn(&t, false, [&](GGraph* m) { moved.push_back(m); });
            // Empties the temporary group without freeing its members; from here until Adopt the
            // vector alone holds them.
            t.Clear(false);
            for (GGraph* g : moved) {
                g->SetOwner(nullptr);
                Position p = target->Adopt(std::unique_ptr<GGraph>(g), pos);
                if (p && pos)
                    pos = p;
            }
        }
        return;
    }
    if (mode == ExplodeMode::Lines || mode == ExplodeMode::Grey || mode == ExplodeMode::Machine) {
        if (!target)
            return;
        // Result is nested: one group per grid cell inside an outer group, then a group for the
        // leftovers. A grid of 2 by 3 builds 6 cell groups and 1 leftover group.
        auto r = std::make_unique<GGroup>();
        r->SetLayerId(LayerId());
        const GBox unit = UnitBox();
        const GPoint centre((unit.min.x + unit.max.x) / 2, (unit.min.y + unit.max.y) / 2,
                            (unit.min.z + unit.max.z) / 2);
        for (uint32_t row = 0; CopiesWithinLimit() && m_column && row < m_row; ++row) {
            for (uint32_t step = 0; step < m_column; ++step) {
                const GridCopy c = CopyAt(row, step, unit);
                auto g = std::make_unique<GGroup>();
                g->SetLayerId(LayerId());
                ForEachIn(m_main, true, [&](GGraph* m) { m->Explode(g.get(), nullptr, mode); });
                // The exploded cell is mirrored and moved as a whole, in the same order as in
                // BuildCopies.
                ApplyMirrors(*g, c, centre);
                g->Move(c.dx, c.dy, 0);
                r->Adopt(std::move(g));
            }
        }
        auto left = std::make_unique<GGroup>();
        left->SetLayerId(LayerId());
        ForEachIn(m_leftover, true, [&](GGraph* m) { m->Explode(left.get(), nullptr, mode); });
        r->Adopt(std::move(left));
        InsertInto(target, after, std::move(r));
        return;
    }
    if (mode == ExplodeMode::Exact || mode == ExplodeMode::Output) {
        if (!target)
            return;
        // The result remains an array: the copy keeps the grid settings, loses its members and is
        // filled with the exploded pieces instead.
        auto a = std::make_unique<GArray>(*this);
        a->ClearGroups();
        auto gather = [&](const std::unique_ptr<GGroup>& from, bool main) {
            ForEachIn(from, true, [&](GGraph* m) {
                GGroup temp;
                m->Explode(&temp, nullptr, mode);
                std::vector<GGraph*> pieces;
                ForEachIn(&temp, false, [&](GGraph* x) { pieces.push_back(x); });
                temp.Clear(false);
                for (GGraph* x : pieces) {
                    x->SetOwner(nullptr);
                    GBox b;
                    x->GetBoundRect(b);
                    // Holds the piece so that one which is too small or refused by the group is
                    // freed at the end of the round; it lets go once an owner is set.
                    std::unique_ptr<GGraph> piece(x);
                    // A piece is kept if it exceeds the unit length in one direction at least:
                    // with Unit() 1, a piece of 0.5 by 3 stays and one of 0.5 by 0.5 is dropped.
                    if (b.Width() > x->Unit() || b.Height() > x->Unit()) {
                        main ? a->AddMember(x) : a->AddLeftover(x);
                        if (x->Owner())
                            piece.release();
                    }
                }
            });
        };
        gather(m_main, true);
        gather(m_leftover, false);
        InsertInto(target, after, std::move(a));
    }
}

// ---------------------------------------------------------------- bounds and queries

void GArray::GetBoundRect(GBox& box) const
{
    // Derives the box from the unit's box and the grid settings without building copies, and
    // stores it until it is invalidated.
    if (IsBoxValid()) {
        box = CachedBox();
        return;
    }
    const GBox unit = UnitBox();
    // A unit 100 wide with interval 10 in 3 columns gives W = 100 + 110 * 2 = 320; the interval
    // after the last column does not count.
    const double x0 = unit.min.x, y0 = unit.min.y, x1 = unit.max.x, y1 = unit.max.y;
    const double w = x1 - x0, h = y1 - y0;
    // An empty grid counts as the unit alone, never as 2^32 - 1 steps.
    const double W = w + (w + m_columnInterval) * (m_column ? m_column - 1 : 0);
    const double H = h + (h + m_rowInterval) * (m_row ? m_row - 1 : 0);
    const double rm = m_rowMismatch, cm = m_columnMismatch;
    GBox b = unit;
    const bool movable = IsMovable() != 0;
    // A movable array extends from where the unit lies, one that is not movable is measured from
    // the origin on the side the grid grows to.
    const double bx0 = movable ? x0 : 0.0, by0 = movable ? y0 : 0.0;
    const double bx1 = movable ? x1 : 0.0, by1 = movable ? y1 : 0.0;
    if (ColumnsTowardsPlusX()) {
        // A negative mismatch widens the side the grid starts from, a positive one the far side:
        // rm = -20 moves min.x 20 to the left and leaves max.x alone.
        b.min.x = x0 + std::fmin(rm, 0);
        b.max.x = bx0 + W + std::fmax(rm, 0);
    } else {
        b.min.x = bx1 - W - std::fmax(rm, 0);
        b.max.x = bx1 - std::fmin(rm, 0);
    }
    if (RowsTowardsPlusY()) {
        b.min.y = y0 + std::fmin(cm, 0);
        b.max.y = by0 + H + std::fmax(cm, 0);
    } else {
        b.min.y = by1 - H - std::fmax(cm, 0);
        b.max.y = by1 - std::fmin(cm, 0);
    }
    if (m_leftover || !movable) {
        const GBox l = LeftoverBox();
        b.min.x = std::fmin(b.min.x, l.min.x);
        b.min.y = std::fmin(b.min.y, l.min.y);
        b.max.x = std::fmax(b.max.x, l.max.x);
        b.max.y = std::fmax(b.max.y, l.max.y);
    }
    StoreBox(b);
    box = b;
}

void GArray::GetEndPoints(uint32_t, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // Start comes from the first main member. End comes from the last valid leftover if there are
    // leftovers, since they follow the grid, otherwise from the last copy. A point that cannot be
    // determined keeps the caller's value.
    GPoint unused;
    if (Position first = GetFirstMember())
        (*first)->GetEndPoints(2, ref, start, unused);
    Position lastLeft = m_leftover ? m_leftover->LastMember(true) : nullptr;
    if (m_leftover && m_leftover->CountMembers(false)) {
        if (lastLeft)
            (*lastLeft)->GetEndPoints(2, ref, unused, end);
        return;
    }
    Position lastMain = m_main ? m_main->LastMember(true) : nullptr;
    if (!lastMain || !m_row || !m_column)
        return;
    const GBox unit = UnitBox();
    const GPoint centre((unit.min.x + unit.max.x) / 2, (unit.min.y + unit.max.y) / 2, (unit.min.z + unit.max.z) / 2);
    // Only the final cell is built, not the whole cache. CopyAt applies the serpentine: with 2
    // rows and 4 columns the last step, 3, of row 1 lies in column 0.
    const uint32_t r = m_row - 1;
    const GridCopy c = CopyAt(r, m_column - 1, unit);
    std::unique_ptr<GGraph> g = CloneMember(*lastMain);
    if (!g)
        return;
    ApplyMirrors(*g, c, centre);
    g->Move(c.dx, c.dy, 0);
    g->GetEndPoints(2, ref, unused, end);
}

void GArray::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

int GArray::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* out) const
{
    if (!IsValid())
        return 0;
    // Bit 1 takes precedence: its result is returned even for a miss, so the centre is tested only
    // if that bit is clear. The search runs on a copy of tolerance, leaving the caller's value
    // unchanged, while a hit on the centre writes the distance back.
    if (flags & 1) {
        GGroup* c = GetCache();
        if (!c)
            return 0;
        double tol = tolerance;
        uint32_t kind = 1;
        const int hit = c->HitTest(pt, tol, kind, out);
        flags = kind;
        return hit;
    }
    if (flags & 2) {
        const double d = shapexf::Dist(pt, m_center);
        if (d < tolerance) {
            tolerance = d;
            if (out)
                *out = m_center;
            flags = 2;
            return 1;
        }
    }
    flags = 0;
    return 0;
}

int GArray::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    GGroup* c = GetCache();
    if (!c)
        return 0;
    // Comparing boxes first avoids testing each copy against a graph that is out of reach.
    if (!BoundsMeet(*c, *other, useOffset, offset))
        return 0;
    for (Position p = c->FirstMember(true); p; p = c->NextMember(p, true)) {
        GVector o = offset;
        if (int r = (*p)->Intersects(other, useOffset, o, crossing))
            return r;
    }
    return 0;
}

void GArray::GetMarkPoint(GPoint& pt) const
{
    if (GGroup* c = GetCache())
        c->GetMarkPoint(pt);
    else
        pt = GPoint(0, 0, 0, kFullStrength);
}

void GArray::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    ForEachIn(m_main, false, [&](GGraph* m) { m->SetDomain(domain); });
    ForEachIn(m_leftover, false, [&](GGraph* m) { m->SetDomain(domain); });
}

void GArray::SetUnit(double unit)
{
    ForEachIn(m_main, false, [&](GGraph* m) { m->SetUnit(unit); });
    ForEachIn(m_leftover, false, [&](GGraph* m) { m->SetUnit(unit); });
    // The cached copies still carry the previous unit, so they have to be built again.
    DropCache();
    StoreUnit(unit);
}

// ---------------------------------------------------------------- transforms

void GArray::AfterGroupTransform()
{
    // The boxes must be invalidated before GetBoundRect, which would otherwise return the box from
    // before the transform. The centre follows the whole grid, not the unit, and keeps its z.
    Edited();
    GBox b;
    GetBoundRect(b);
    m_center.x = (b.min.x + b.max.x) / 2;
    m_center.y = (b.min.y + b.max.y) / 2;
}

void GArray::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    if (m_main)
        m_main->Move(dx, dy, dz);
    if (m_leftover)
        m_leftover->Move(dx, dy, dz);
    UnitBox();
    // A shift leaves the copies' arrangement unchanged, so the cache is moved along instead of
    // being rebuilt.
    if (m_cache)
        m_cache->Move(dx, dy, dz);
    AfterGroupTransform();
}

// Turns the unit, not the grid: rows and columns stay parallel to the axes and leftovers stay put.
// The step follows the unit's new box, so a 100 by 50 unit turned by a quarter gives a column step
// of 50 plus the interval instead of 100.
void GArray::Rotate(const GPoint& centre, const double& angle)
{
    if (!Transformable())
        return;
    // About the unit centre; the caller's centre stays as it was, since a group
    // passes the same centre on to its other members.
    const GPoint c = UnitCentre(centre.strength);
    if (m_main)
        m_main->Rotate(c, angle);
    DropCache();
    AfterGroupTransform();
}

void GArray::Shear(const GPoint& centre, double kx, double ky)
{
    if (!Transformable() || (shapexf::NearZero(kx) && shapexf::NearZero(ky)))
        return;
    const GPoint c = UnitCentre(centre.strength);
    if (m_main)
        m_main->Shear(c, kx, ky);
    DropCache();
    AfterGroupTransform();
}

// Intervals and mismatches are not scaled: doubling a unit 100 wide with interval 10 changes the
// column step from 110 to 210.
void GArray::Scale(const GPoint& centre, double sx, double sy)
{
    if (!Transformable() || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    const GPoint c = UnitCentre(centre.strength);
    if (m_main)
        m_main->Scale(c, sx, sy);
    DropCache();
    AfterGroupTransform();
}

void GArray::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    const GBox u = UnitBox();
    const GPoint c((u.min.x + u.max.x) / 2, (u.min.y + u.max.y) / 2, (u.min.z + u.max.z) / 2);
    if (m_main) {
        // For an upright or level axis just the direction of p1 to p2 counts; the axis itself is
        // laid through the unit's centre, so the unit flips in place. The distance of 10000 merely
        // sets the direction.
        if (std::fabs(p1.x - p2.x) <= 1e-5)
            m_main->Mirror(c, GPoint(c.x, c.y + 10000));
        else if (std::fabs(p1.y - p2.y) <= 1e-5)
            m_main->Mirror(c, GPoint(c.x + 10000, c.y));
        else
            m_main->Mirror(c, GPoint(0, 0, 0, kFullStrength));
    }
    DropCache();
    AfterGroupTransform();
    UpdateShowText();
}

// ---------------------------------------------------------------- drawing

uint32_t GArray::FeedSections(const GBox& unit) const
{
    // Rounds up to whole sections: a total height of 250 with feed height 100 gives 2 and a rest
    // of 50, hence 3; feed height 125 gives exactly 2. The negated test rejects 0, negative values
    // and NaN before the division.
    if (!(m_feedHeight > 0))
        return 0;
    const double total = (unit.Height() + m_rowInterval) * m_row;
    double n = std::floor(total / m_feedHeight);
    if (total - n * m_feedHeight > 0)
        n += 1;
    // A feed height far below the sheet would ask for more sections than any view shows.
    constexpr double kMaxSections = 100000.0;
    // The cap has to come before the cast, because converting a double beyond the range of
    // uint32_t is undefined.
    return n > 0 ? uint32_t(std::fmin(n, kMaxSections)) : 0;
}

void GArray::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid())
        return;
    if (!SheetMode()) {
        if (GGroup* c = GetCache()) {
            c->SetSizeLabelSwitch(SizeLabelSwitch());
            c->DrawPreview(scale, dc, ox, oy, w, h);
        }
    } else {
        const double s = scale / 1000.0;
        const GBox unit = UnitBox();
        const GPoint centre((unit.min.x + unit.max.x) / 2, (unit.min.y + unit.max.y) / 2);
        GGroup t;
        t.SetDomain(Domain());
        // In sheet mode the unit is flattened once into t and drawn again for each cell, which
        // avoids creating a copy per cell.
        ForEachIn(m_main, true, [&](GGraph* m) { m->Explode(&t, nullptr, ExplodeMode::Flatten); });
        const double stepX = (unit.Width() + m_columnInterval) * s, stepY = (unit.Height() + m_rowInterval) * s;
        double x = ox, y = oy;
        for (uint32_t r = 0; CopiesWithinLimit() && m_column && r < m_row; ++r) {
            for (uint32_t p = 0; p < m_column; ++p) {
                if (IsNamedCorner(m_coordType)) {
                    const bool left = ColumnsTowardsPlusX(), down = RowsTowardsPlusY();
                    // The view's origin is shifted, not the graph, so the sign is opposite to the
                    // growth. With scale 500, s is 0.5; a step of 110 becomes 55, and column 2
                    // growing towards plus x is drawn with origin ox - 110.
                    x = left ? ox - p * stepX : ox + p * stepX;
                    y = down ? oy - r * stepY : oy + r * stepY;
                    if (r % 2)
                        x += (left ? -1 : 1) * s * m_rowMismatch;
                    if (p % 2)
                        y += (down ? -1 : 1) * s * m_columnMismatch;
                }
                const GridCopy c{r, p, 0, 0};
                ApplyMirrors(t, c, centre);
                t.SetSizeLabelSwitch(SizeLabelSwitch());
                t.DrawPreview(scale, dc, x, y, w, h);
                // t is shared by all cells, so without this the mirroring of one cell would carry
                // over into the next.
                UndoMirrors(t, c, centre);
            }
        }
        const uint32_t n = FeedSections(unit);
        for (uint32_t i = 0; i < n; ++i)
            ForEachIn(m_leftover, false, [&](GGraph* m) {
                m->SetSizeLabelSwitch(SizeLabelSwitch());
                // Leftovers are repeated for each feed section, one feed height further on each
                // time.
                m->DrawPreview(scale, dc, ox, oy - i * m_feedHeight * s, w, h);
            });
    }
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}

void GArray::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                  int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t fill)
{
    if (!IsValid())
        return;
    if (!SheetMode()) {
        GGroup* c = GetCache();
        if (c)
            for (Position p = c->FirstMember(true); p; p = c->NextMember(p))
                (*p)->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill);
        return;
    }
    const GBox unit = UnitBox();
    const GPoint centre((unit.min.x + unit.max.x) / 2, (unit.min.y + unit.max.y) / 2);
    GGroup t;
    t.SetDomain(Domain());
    ForEachIn(m_main, true, [&](GGraph* m) { m->Explode(&t, nullptr, ExplodeMode::Flatten); });
    for (uint32_t r = 0; CopiesWithinLimit() && m_column && r < m_row; ++r)
        for (uint32_t p = 0; p < m_column; ++p) {
            const GridCopy c{r, p, 0, 0};
            ApplyMirrors(t, c, centre);
            t.Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill);
            // Restores the shared unit for the next cell, as in DrawPreview.
            UndoMirrors(t, c, centre);
        }
    const uint32_t n = FeedSections(unit);
    for (uint32_t i = 0; i < n; ++i)
        ForEachIn(m_leftover, false,
                  [&](GGraph* m) { m->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, fill); });
}

// ---------------------------------------------------------------- corner change

void GArray::ChangeCoordType(uint32_t newCorner)
{
    const ArrayCorner corner = ArrayCorner(newCorner);
    if (IsMovable()) {
        // The old extent has to be measured before any setting changes; it is copied into before
        // because the cached group is destroyed further down.
        GGroup* c = GetCache();
        GBox before;
        if (c)
            c->GetBoundRect(before);
        const bool xDiffers = ColumnsTowardsPlusX() != ColumnsGrowTowardsPlusX(corner);
        const bool yDiffers = RowsTowardsPlusY() != RowsGrowTowardsPlusY(corner);
        auto rowStep = [&]() {
            // With an even row count the far row is an odd one, mirrored and shifted. It becomes
            // row 0 when the growth direction flips, so the unit has to take on its look: of 4
            // rows, row 3 is odd; of 3 rows, row 2 already looks like the unit.
            if (m_row % 2 == 0) {
                MirrorGroupInBox(m_main.get(), m_rowXMirror != 0, m_rowYMirror != 0);
                if (std::fabs(m_rowMismatch) > 1e-5) {
                    if (m_main)
                        m_main->Move(-m_rowMismatch, 0, 0);
                    m_rowMismatch = -m_rowMismatch;
                }
            }
        };
        auto columnStep = [&]() {
            if (m_column % 2 == 0) {
                MirrorGroupInBox(m_main.get(), m_columnXMirror != 0, m_columnYMirror != 0);
                if (std::fabs(m_columnMismatch) > 1e-5) {
                    if (m_main)
                        m_main->Move(-m_columnMismatch, 0, 0);
                    m_columnMismatch = -m_columnMismatch;
                }
            }
        };
        if (yDiffers && !xDiffers) {
            // CopyAt multiplies the mismatch by the growth sign. Negating it as that sign flips
            // keeps odd columns shifted the same way: +5 growing up equals -5 growing down.
            m_columnMismatch = -m_columnMismatch;
            rowStep();
        } else if (xDiffers && !yDiffers) {
            m_rowMismatch = -m_rowMismatch;
            columnStep();
        } else if (xDiffers && yDiffers) {
            m_rowMismatch = -m_rowMismatch;
            m_columnMismatch = -m_columnMismatch;
            columnStep();
            rowStep();
        }
        DropCache();
        m_coordType = corner;
        InvalidateBox();
        GBox after;
        GetBoundRect(after);
        // If copies can be built, their measured box replaces the calculated one, so that it is
        // comparable with before, which also came from the cache.
        if (GGroup* rebuilt = GetCache())
            rebuilt->GetBoundRect(after);
        m_center.x = (after.min.x + after.max.x) / 2;
        m_center.y = (after.min.y + after.max.y) / 2;
        // Moves the grid back so that its smallest x and largest y stay in place. Three columns of
        // 100 with interval 10, spanning 0 to 320, span -220 to 100 after a flip in x, which gives
        // a shift of +220.
        Move(before.min.x - after.min.x, before.max.y - after.max.y, 0);
        return;
    }
    // Moving a box by minus the sum of its limits puts it on the other side of the axis: 20 to 60
    // moves by -80 and becomes -60 to -20.
    auto offsetFor = [](ArrayCorner k, const GBox& b) {
        switch (k) {
        case ArrayCorner::PlusXMinusY: return GVector(0, -(b.min.y + b.max.y));
        case ArrayCorner::MinusXMinusY: return GVector(-(b.min.x + b.max.x), -(b.min.y + b.max.y));
        case ArrayCorner::MinusXPlusY: return GVector(-(b.min.x + b.max.x), 0);
        default: return GVector(0, 0);
        }
    };
    if (m_leftover) {
        // The first move takes back the placement for the current corner, the second applies the
        // new one. The box must be measured again in between, since the offset depends on where
        // the leftovers lie.
        GVector o = offsetFor(m_coordType, LeftoverBox());
        m_leftover->Move(o.x, o.y, 0);
        o = offsetFor(corner, LeftoverBox());
        m_leftover->Move(o.x, o.y, 0);
    }
    const GBox u = UnitBox();
    // Puts the unit's corner on the origin: a unit from x = 20 to 120 moves by -20 if columns grow
    // towards plus x, and by -120 otherwise.
    const double dx = -u.min.x - (ColumnsGrowTowardsPlusX(corner) ? 0.0 : u.Width());
    const double dy = -u.min.y - (RowsGrowTowardsPlusY(corner) ? 0.0 : u.Height());
    if (m_main)
        m_main->Move(dx, dy, 0);
    DropCache();
    Edited();
}
