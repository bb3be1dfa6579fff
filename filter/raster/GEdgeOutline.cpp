#include "GEdgeOutline.h"

#include <cmath>

#include "OutlineInsideTest.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeDomain.h"
#include "filter/shapes/ShapeRecordIO.h"

using namespace shaperec;

GEdgeOutline::~GEdgeOutline()
{
    FreeEdges();
    DropOutput(true);
}

void GEdgeOutline::DropOutput(bool points)
{
    if (outputBuilt) delete outputGroup;
    outputGroup = nullptr;
    outputBuilt = 0;
    if (!points) return;
    delete pointLine;
    pointLine = nullptr;
}

bool GEdgeOutline::MultiHead(GGraph& g, uint32_t& laserWay, double& spacing, double& lift)
{
    return ShapeDomain::MultiHead(g.Domain(), g.LayerId(), laserWay, spacing, lift);
}

void GEdgeOutline::Move(double dx, double dy, double dz)
{
    if (!IsValid() || IsLocked()) return;
    auto shift = [&](GPoint& p) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    };
    shift(LabelPointRef());
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        shift((*pos)->start);
        shift((*pos)->end);
    }
    shift(center);
    if (outputBuilt && outputGroup) outputGroup->Move(dx, dy, dz);
    if (pointLine) pointLine->Move(dx, dy, dz);
    if (IsBoxValid()) {
        if (Owner()) Owner()->InvalidateBox();
        GBox b = CachedBox();
        shift(b.min);
        shift(b.max);
        StoreBox(b);
    }
}

int GEdgeOutline::InsideOutline(const GPoint& p) const
{
    return OutlineInsideTest::InsideByWalk(edges, p.x, p.y, false) ? 1 : 0;
}

int GEdgeOutline::HitTest(const GPoint& pt, double&, uint32_t& flags, GPoint*)
{
    if (!IsValid()) return 0;
    if ((flags & 1) == 0) {
        flags = 0;
        return 0;
    }
    const int inside = InsideOutline(pt);
    flags = uint32_t(inside);
    return inside;
}

void GEdgeOutline::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (outputGroup) outputGroup->SetDomain(domain);
}

void GEdgeOutline::SetColor(uint32_t color)
{
    StoreColor(color);
    if (outputBuilt && outputGroup) {
        GGraph::Position pos = outputGroup->FirstMember();
        if (pos && *pos) (*pos)->SetColor(color);
    }
    if (pointLine) pointLine->SetColor(color);
}

void GEdgeOutline::SetLayerId(uint32_t layerId)
{
    StoreLayerId(layerId);
    if (outputBuilt && outputGroup) {
        GGraph::Position pos = outputGroup->FirstMember();
        if (pos && *pos) (*pos)->SetLayerId(layerId);
    }
}

void GEdgeOutline::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(EnablePathOpt() == 0 ? 2 : mode, pt, start, end);
}

void GEdgeOutline::SetStartNear(const GPoint& pt)
{
    const uint32_t before = start_corner;
    start_corner = NearestCorner(pt);
    // A new corner changes the output lines, never the dots.
    if (outputBuilt && start_corner != before) DropOutput(false);
}

GGroup* GEdgeOutline::GetGeometry()
{
    if (!outputBuilt) Explode(nullptr, nullptr, 1);
    return outputGroup;
}

void GEdgeOutline::FreeEdges()
{
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) delete *pos;
    edges.RemoveAll();
}

void GEdgeOutline::AddEdge(const LineSeg& e)
{
    edges.AddTail(new LineSeg(e));
    InvalidateBoxes();
}

void GEdgeOutline::ReadEdges(const uint8_t* at, uint64_t count, uint32_t stride, bool withTag)
{
    edges.Reserve(uint32_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = at + i * stride;
        LineSeg* s = new LineSeg(Point(e, 0), Point(e, 32));
        if (withTag) s->tag = U32(e, 64);
        edges.AddTail(s);
    }
}

void GEdgeOutline::CopyEdgesFrom(const GEdgeOutline& o)
{
    edges.Reserve(o.edges.GetCount());
    for (auto pos = o.edges.GetHeadPosition(); pos; pos = o.edges.GetNext(pos)) edges.AddTail(new LineSeg(**pos));
}

void GEdgeOutline::CopyCommonWhole(const GEdgeOutline& o, bool keepOwn)
{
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
    if (!target) {
        delete g;
        return;
    }
    const Position at = after ? target->InsertAfter(after, g) : target->AddTail(g);
    // A group refuses members it cannot file (an invalid layer id): nothing may leak.
    if (!at) delete g;
}

void GEdgeOutline::GetBoundRect(GBox& box)
{
    if (!IsBoxValid()) {
        GBox b = CachedBox();
        bool first = true;
        for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
            if (!*pos) continue;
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

bool GEdgeOutline::Contains(const GPoint& pt)
{
    if (!IsValid()) return false;
    GBox b;
    GetBoundRect(b);
    return b.min.x < pt.x && pt.x < b.max.x && b.min.y < pt.y && pt.y < b.max.y;
}

void GEdgeOutline::GetMarkPoint(GPoint& pt)
{
    GBox b;
    GetBoundRect(b);
    pt = GPoint(b.min.x, b.min.y, 0, 10000);
}

int GEdgeOutline::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint*)
{
    GBox b;
    GetBoundRect(b);
    if (!other) return 0;
    return IntersectSegment(other, b, useOffset, offset);
}

GPoint GEdgeOutline::CornerPoint(const GBox& b, uint32_t corner)
{
    switch (corner) {
    case 0: return b.min;
    case 1: return GPoint(b.min.x, b.max.y, 0, 10000);
    case 2: return b.max;
    default: return GPoint(b.max.x, b.min.y, 0, 10000);
    }
}

uint32_t GEdgeOutline::NearestOf(const GBox& box, const GPoint& p, const uint32_t order[4])
{
    auto dist = [&](uint32_t c) {
        const GPoint q = CornerPoint(box, c);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    uint32_t best = order[0];
    double bestDist = dist(best);
    for (int i = 1; i < 4; ++i) {
        const double d = dist(order[i]);
        if (d < bestDist) {
            bestDist = d;
            best = order[i];
        }
    }
    return best;
}

uint32_t GEdgeOutline::NearestCorner(const GPoint& pt)
{
    GBox b;
    GetBoundRect(b);
    static const uint32_t order[4] = {0, 1, 2, 3};
    return NearestOf(b, pt, order);
}

void GEdgeOutline::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end)
{
    GBox b;
    GetBoundRect(b);
    uint32_t corner = start_corner;
    if (mode != 2 && EnablePathOpt() != 0) corner = NearestCorner(ref);
    if (corner > 3) return;
    start = CornerPoint(b, corner);
    end = CornerPoint(b, (corner + 2) % 4);
}

GLine* GEdgeOutline::MakeOutputLine(uint32_t flagsWord, uint32_t workMethod, uint32_t lineType, bool withDomain) const
{
    GLine* line = new GLine();
    line->SetWorkMethod(workMethod);
    line->SetLineTypeValue(lineType);
    line->SetLayerId(LayerId());
    line->SetProcess(Process());
    line->SetColor(Color());
    line->SetExplodeMaskValue(flagsWord);
    line->SetCombinationFlag(0);
    if (withDomain) line->SetDomain(Domain());
    line->SetClosed(0);
    return line;
}
