/*
 * Manages a hatch fill: its outline edges, sweep settings, attached graphs and the cached hatch.
 * The fill can be read from and written to a flat record, a fixed head followed by equally sized
 * edge entries. GetGeometry builds the hatch when it is missing, and changes to the settings or
 * the outline drop it, except that moves and mirrors carry it along. Transforms go through
 * ForEachPoint for the outline, apply the same change to the attached group, and then invalidate
 * the boxes.
 */
#include "GFill.h"
#include "SweepCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/core/FilterText.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatDotEdge.h"
#include "FlatFillRecord.h"

using namespace shaperec;

namespace {
using Rec = FlatFillRecord;
// Record fields are located by offsetof while buffers are measured with these constants, so the
// two must agree or edges would be read from the wrong place.
static_assert(GFill::kFixedSize == sizeof(Rec), "fill head size");
static_assert(GFill::kEdgeSize == sizeof(FlatDotEdge), "fill edge size");
} // namespace

GFill::GFill()
{
    StoreType(GT_FILL);
    StoreExplodeMask(0xF1);
    StoreClosed(0);
    StoreMovable(1);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

// Runs the default constructor first, because CopyFrom clears existing members before it copies.
GFill::GFill(const GFill& other) : GFill() { CopyFrom(other); }

GFill::GFill(const uint8_t* r) : GEdgeOutline(r)
{
    StoreType(GT_FILL);
    sweep_dir = U32(r, offsetof(Rec, sweep_dir));
    sweep_prec = F64(r, offsetof(Rec, sweep_prec));
    ascent = F64(r, offsetof(Rec, ascent));
    start_corner = U32(r, offsetof(Rec, start_corner));
    // Sweep codes run from 1 to kSweepColumns; 0 or anything above falls back to alternating rows.
    if (sweep_dir == 0 || sweep_dir > kSweepColumns) sweep_dir = kSweepRowsAlternating;
    // Written so that a NaN ends at the lower bound.
    if (!(sweep_prec > 10)) sweep_prec = 10;
    // Together with the line before, this keeps sweep_prec within 10 to 5080: a record with 6000
    // gives 5080, and one with 3 gives 10. ascent is likewise held within 0 to 3000.
    if (!(sweep_prec < 5080)) sweep_prec = 5080;
    if (!(ascent > 0)) ascent = 0;
    if (!(ascent < 3000)) ascent = 3000;
    InvalidateBox();
}

GFill* GFill::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // The size is tested before the type is read, so a record shorter than the head is not
    // touched. The caller owns the returned object.
    if (!record || size < kFixedSize || U32(record, offsetof(FlatGraphRecord, type)) != GT_FILL) return nullptr;
    GFill* f = new GFill(record);
    // No more edges than the record holds.
    const uint64_t fit = (size - kFixedSize) / kEdgeSize;
    const uint64_t count = std::min<uint64_t>(U32(record, offsetof(Rec, edge_count)), fit);
    f->ReadEdges(record + kFixedSize, count, kEdgeSize, true);
    return f;
}

GFill::~GFill()
{
    ClearEdges();
}

// Resetting the flag with the group lets GetGeometry build the hatch anew from the current outline
// and settings.
void GFill::DropHatch()
{
    m_hatchGroup.reset();
    m_hatchBuilt = 0;
}

void GFill::ClearEdges()
{
    m_attachedGroup.reset();
    FreeEdges();
    DropHatch();
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GFill::CopyFrom(const GFill& o)
{
    // Copying onto itself would otherwise free the very edges that are about to be copied.
    if (this == &o) return;
    DropHatch();
    ClearEdges();
    // Nesting data is copied whole for a fill.
    CopyCommonWhole(o, true);
    sweep_dir = o.sweep_dir;
    sweep_prec = o.sweep_prec;
    ascent = o.ascent;
    start_corner = o.start_corner;
    // Attached graphs and the hatch are not taken over: the copy starts without attachments and
    // builds its own hatch when asked.
    CopyEdgesFrom(o);
}

GGraph* GFill::Clone() const { return new GFill(*this); }

void GFill::SetFillParams(const FillParams& p)
{
    sweep_dir = p.sweep_dir;
    sweep_prec = p.sweep_prec;
    ascent = p.ascent;
    // Corners here are numbered 1 to 4; a 0 or a 7 becomes 1.
    start_corner = (p.start_corner == 0 || p.start_corner > 4) ? 1 : p.start_corner;
    DropHatch();
    InvalidateBoxes();
}

void GFill::GetFillParams(FillParams& p) const
{
    p.sweep_dir = sweep_dir;
    p.sweep_prec = sweep_prec;
    p.ascent = ascent;
    p.start_corner = start_corner;
}

void GFill::AddAttached(GGraph* g)
{
    if (!g) return;
    // The group is created with the first attachment and takes the fill's domain and layer as they
    // are at that moment.
    if (!m_attachedGroup) {
        m_attachedGroup = std::make_unique<GGroup>();
        m_attachedGroup->SetDomain(Domain());
        m_attachedGroup->SetLayerId(LayerId());
    }
    m_attachedGroup->AddTail(g);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

GGraph::Position GFill::FirstAttached()
{
    return m_attachedGroup ? m_attachedGroup->FirstMember() : nullptr;
}

// Returns the size needed without writing when there is no buffer or it is too small, so a caller
// can ask first and allocate afterwards. An invalid fill or a record above kMaxRecord gives 0.
uint32_t GFill::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid()) return 0;
    // 64-bit size: a huge edge count must not wrap past the buffer check.
    const uint64_t size = uint64_t(kFixedSize) + uint64_t(kEdgeSize) * m_edges.GetCount();
    if (size > kMaxRecord) return 0;
    if (!buffer || capacity < size) return uint32_t(size);
    // Zeroes the head behind the common part, so bytes no field covers do not carry over whatever
    // the buffer held. Each edge entry is cleared for the same reason.
    std::memset(buffer + sizeof(FlatGraphRecord), 0, kFixedSize - sizeof(FlatGraphRecord));
    WriteFlatCommon(buffer, uint32_t(size));
    PutU32(buffer, offsetof(Rec, sweep_dir), sweep_dir);
    PutF64(buffer, offsetof(Rec, sweep_prec), sweep_prec);
    PutF64(buffer, offsetof(Rec, ascent), ascent);
    PutU32(buffer, offsetof(Rec, start_corner), start_corner);
    PutU32(buffer, offsetof(Rec, edge_count), m_edges.GetCount());
    uint8_t* e = buffer + kFixedSize;
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos), e += kEdgeSize) {
        std::memset(e, 0, kEdgeSize);
        PutPoint(e, offsetof(FlatDotEdge, start), (*pos)->start);
        PutPoint(e, offsetof(FlatDotEdge, end), (*pos)->end);
        PutU32(e, offsetof(FlatDotEdge, tag), (*pos)->tag);
    }
    return uint32_t(size);
}

// Visits the label point, if set, and both ends of each edge. Ends are stored per edge, so a
// corner shared by two edges is visited once for each, and f must treat equal points alike to keep
// the outline joined.
template <typename F>
void GFill::ForEachPoint(F f)
{
    if (IsLabelPointSet()) f(LabelPointRef());
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
        f((*pos)->start);
        f((*pos)->end);
    }
}

void GFill::Move(double dx, double dy, double dz)
{
    if (!CanTransform()) return;
    ForEachPoint([&](GPoint& p) { p.x += dx; p.y += dy; p.z += dz; });
    // Moving keeps the hatch valid, so it is shifted rather than built again.
    if (m_hatchGroup) m_hatchGroup->Move(dx, dy, dz);
    if (m_attachedGroup) m_attachedGroup->Move(dx, dy, dz);
    InvalidateBoxes();
}

void GFill::Rotate(const GPoint& c, const double& angle)
{
    if (!CanTransform()) return;
    const double cs = std::cos(angle), sn = std::sin(angle);
    ForEachPoint([&](GPoint& p) {
        // Both offsets are taken before p is written, since the new y needs the old x. A quarter
        // turn, pi / 2 radians, about the origin takes (1, 0) to (0, 1).
        const double x = p.x - c.x, y = p.y - c.y;
        p.x = c.x + cs * x - sn * y;
        p.y = c.y + sn * x + cs * y;
    });
    // The sweep settings do not turn with the outline, so the old hatch is dropped instead of
    // being rotated.
    DropHatch();
    if (m_attachedGroup) m_attachedGroup->Rotate(c, angle);
    InvalidateBoxes();
}

void GFill::Shear(const GPoint& c, double k0, double k1)
{
    if (!CanTransform()) return;
    if (ApproxEqual(k0, 0) && ApproxEqual(k1, 0)) return;
    ForEachPoint([&](GPoint& p) {
        if (!ApproxEqual(k0, 0)) p.x += (p.y - c.y) * k0;
        // Uses the x already sheared by the line above: with k0 = k1 = 1 about the origin, (1, 2)
        // becomes (3, 5).
        if (!ApproxEqual(k1, 0)) p.y += (p.x - c.x) * k1;
    });
    DropHatch();
    if (m_attachedGroup) m_attachedGroup->Shear(c, k0, k1);
    InvalidateBoxes();
}

void GFill::Mirror(const GPoint& p, const GPoint& q)
{
    if (!CanTransform()) return;
    // Two equal points define no axis, so nothing is changed.
    if (PointsEqual(p, q)) return;
    // A vertical axis has no slope and would divide by zero below, so x is reflected directly:
    // about x = 5, 2 becomes 8.
    if (ApproxEqual(p.x, q.x)) {
        ForEachPoint([&](GPoint& v) { v.x = 2 * p.x - v.x; });
    } else {
        // Reflects in the line y = k * x + b. With k = 1 and b = 0, d is 2 and (3, 1) becomes (1,
        // 3).
        const double k = (q.y - p.y) / (q.x - p.x), b = p.y - k * p.x, d = 1 + k * k;
        ForEachPoint([&](GPoint& v) {
            const double x = v.x, y = v.y;
            v.x = ((1 - k * k) * x + 2 * k * y - 2 * k * b) / d;
            v.y = (2 * k * x - (1 - k * k) * y + 2 * b) / d;
        });
    }
    if (m_hatchGroup) m_hatchGroup->Mirror(p, q);
    if (m_attachedGroup) m_attachedGroup->Mirror(p, q);
    InvalidateBoxes();
    UpdateShowText();
}

void GFill::Scale(const GPoint& c, double sx, double sy)
{
    if (!CanTransform()) return;
    // Two zero factors would collapse the outline onto c, so such a call does nothing.
    if (ApproxEqual(sx, 0) && ApproxEqual(sy, 0)) return;
    ForEachPoint([&](GPoint& p) {
        p.x = c.x + (p.x - c.x) * sx;
        p.y = c.y + (p.y - c.y) * sy;
    });
    // Scaling leaves sweep_prec and ascent as they are, so a hatch scaled along with the outline
    // would no longer match them.
    DropHatch();
    if (m_attachedGroup) m_attachedGroup->Scale(c, sx, sy);
    InvalidateBoxes();
}

void GFill::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (m_hatchGroup) m_hatchGroup->SetDomain(domain);
}

void GFill::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_hatchBuilt && m_hatchGroup) {
        GGraph::Position pos = m_hatchGroup->FirstMember();
        if (pos && *pos) (*pos)->SetColor(color);
    }
}

void GFill::SetLayerId(uint32_t layerId)
{
    StoreLayerId(layerId);
    if (m_hatchBuilt && m_hatchGroup) {
        GGraph::Position pos = m_hatchGroup->FirstMember();
        if (pos && *pos) (*pos)->SetLayerId(layerId);
    }
}

// The corner numbers differ from those of GDotPattern: 1 is least x, greatest y; 2 least x, least
// y; 3 greatest x, greatest y; 4 greatest x, least y. Any other number leaves start and end
// untouched.
void GFill::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    GBox b;
    GetBoundRect(b);
    const GPoint a = b.min, c = b.max;
    const GPoint lxgy(b.min.x, b.max.y, 0, kFullStrength), gxly(b.max.x, b.min.y, 0, kFullStrength);
    if (mode != 2 && EnablePathOpt() != 0) {
        const GPoint cand[4] = {a, lxgy, c, gxly};
        // Holds the diagonal of the candidate at the same index, so the two arrays must be
        // reordered together.
        const GPoint opp[4] = {c, gxly, a, lxgy};
        auto dist = [&](const GPoint& p) { return std::hypot(p.x - ref.x, p.y - ref.y); };
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (dist(cand[i]) < dist(cand[best])) best = i;
        start = cand[best];
        end = opp[best];
        return;
    }
    switch (start_corner) {
    case 2: start = a; end = c; break;
    case 1: start = lxgy; end = gxly; break;
    case 3: start = c; end = a; break;
    case 4: start = gxly; end = lxgy; break;
    default: break;
    }
}

void GFill::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(EnablePathOpt() == 0 ? 2 : mode, pt, start, end);
}

void GFill::SetStartNear(const GPoint& pt)
{
    const uint32_t before = start_corner;
    // Least x, least y is the first candidate and the others must be strictly nearer, so ties go
    // to the earlier corner, in the same order as in GetEndPoints.
    start_corner = 2;
    GBox b;
    GetBoundRect(b);
    auto dist = [&](double x, double y) { return std::hypot(x - pt.x, y - pt.y); };
    double best = dist(b.min.x, b.min.y);
    const struct { uint32_t corner; double x, y; } tries[3] = {
        {1, b.min.x, b.max.y}, {3, b.max.x, b.max.y}, {4, b.max.x, b.min.y}};
    for (const auto& t : tries) {
        const double d = dist(t.x, t.y);
        if (d < best) { best = d; start_corner = t.corner; }
    }
    // The hatch depends on the corner, so it is dropped only when the choice really changed.
    if (m_hatchBuilt && start_corner != before) DropHatch();
}

// The returned group remains owned by the fill and goes away with the next DropHatch, so callers
// should not keep the pointer. It is null when no hatch could be built.
GGroup* GFill::GetGeometry() const
{
    // what Explode without a target and mask 1 builds, over a measured box
    if (!m_hatchBuilt && IsValid() && Answers(ExplodeMode::Generate)) {
        GBox box;
        GetBoundRect(box);
        KeepHatch(MakeHatchLine());
    }
    return m_hatchGroup.get();
}
