/*
 * Owns the list of straight edges that bounds a filled object and answers simple spatial queries
 * from its bounding box. The box is measured lazily: adding an edge invalidates it, and the next
 * GetBoundRect call walks the list and stores the result. The bulk helpers for reading and copying
 * edges leave the box alone, so a caller using them has to see to its state.
 */
#include "GEdgeOutline.h"

#include <cmath>
#include <memory>

#include "filter/core/GGroup.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatDotEdge.h"

using namespace shaperec;

GEdgeOutline::~GEdgeOutline() { FreeEdges(); }

void GEdgeOutline::FreeEdges()
{
    m_edges.DeleteAll();
}

void GEdgeOutline::AddEdge(const LineSeg& e)
{
    m_edges.Adopt(std::make_unique<LineSeg>(e));
    InvalidateBoxes();
}

// The caller must make sure that count entries lie within the buffer and that count fits in 32
// bits, as Reserve takes it narrowed.
void GEdgeOutline::ReadEdges(const uint8_t* at, uint64_t count, uint32_t stride, bool withTag)
{
    m_edges.Reserve(uint32_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = at + i * stride;
        auto s = std::make_unique<LineSeg>(Point(e, offsetof(FlatDotEdge, start)), Point(e, offsetof(FlatDotEdge, end)));
        if (withTag) s->tag = U32(e, offsetof(FlatDotEdge, tag));
        m_edges.Adopt(std::move(s));
    }
}

// Adds to the edges already present, so a caller that wants an exact copy empties the list first,
// as GFill::CopyFrom does.
void GEdgeOutline::CopyEdgesFrom(const GEdgeOutline& o)
{
    m_edges.Reserve(o.m_edges.GetCount());
    for (auto pos = o.m_edges.GetHeadPosition(); pos; pos = o.m_edges.GetNext(pos))
        m_edges.Adopt(std::make_unique<LineSeg>(**pos));
}

void GEdgeOutline::CopyCommonWhole(const GEdgeOutline& o, bool keepOwn)
{
    // Saved first, because copying the base may overwrite the very values keepOwn has to preserve.
    const uint32_t defaultName = DefaultName();
    const uint32_t pathOpt = EnablePathOpt();
    CopyBaseInPlace(o);
    if (keepOwn) {
        SetDefaultName(defaultName);
        SetEnablePathOpt(pathOpt);
    } else {
        SetDefaultName(o.DefaultName());
    }
    SetNumberLmt(o.NumberLmt());
    SetTotalNumber(o.TotalNumber());
    SetNestFlag(o.NestFlag());
    SetNestAngleIdx(o.NestAngleIdx());
    SetNestType(o.NestType());
    SetCopyNumber(o.CopyNumber());
    SetMaster(o.Master());
    if (o.Name()) SetName(o.Name());
    if (o.PathName()) SetPathName(o.PathName());
    if (o.ShopId()) SetShopId(o.ShopId());
    if (o.ShowText()) SetShowText(o.ShowText());
}

void GEdgeOutline::AppendTo(GGroup* target, Position after, GGraph* g)
{
    std::unique_ptr<GGraph> owned(g);
    if (target)
        target->Adopt(std::move(owned), after);
}

void GEdgeOutline::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid()) {
        // Starts from the last cached box, so an outline without edges keeps that box instead of
        // getting an arbitrary one.
        GBox b = CachedBox();
        bool first = true;
        for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
            if (!*pos) continue;
            // Start points suffice for a closed outline, where each corner begins an edge: (0,0),
            // (10,0), (10,10), (0,10) give the box 0 to 10 both ways.
            const GPoint& p = (*pos)->start;
            if (first) {
                b.min = b.max = p;
                first = false;
                continue;
            }
            if (p.x < b.min.x) b.min.x = p.x;
            if (p.y < b.min.y) b.min.y = p.y;
            if (p.x > b.max.x) b.max.x = p.x;
            if (p.y > b.max.y) b.max.y = p.y;
        }
        StoreBox(b);
    }
    box = CachedBox();
}

bool GEdgeOutline::Contains(const GPoint& pt) const
{
    if (!IsValid()) return false;
    GBox b;
    GetBoundRect(b);
    // Tests the box and not the outline, and strictly: a point on the border counts as outside.
    return b.min.x < pt.x && pt.x < b.max.x && b.min.y < pt.y && pt.y < b.max.y;
}

void GEdgeOutline::GetMarkPoint(GPoint& pt) const
{
    GBox b;
    GetBoundRect(b);
    pt = GPoint(b.min.x, b.min.y, 0, kFullStrength);
}

int GEdgeOutline::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint*) const
{
    GBox b;
    GetBoundRect(b);
    if (!other) return 0;
    return IntersectSegment(other, b, useOffset, offset);
}

