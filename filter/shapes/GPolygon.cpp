/*
 * Works out a regular polygon from four values: centre, edge count, radius and the angle of the
 * first vertex. MakeOutline turns them into a closed polyline, and outline hits, handles and end
 * points are taken from that polyline. A setter that changes the values has to finish with
 * ParamsChanged, which discards the derived data, while moving, rotating and mirroring carry an
 * existing outline along with the values. Flat records come in through FromFlat, which checks the
 * size, and the record constructor, which corrects the values.
 */
#include "GPolygon.h"

#include <cmath>

#include "filter/core/GGroup.h"
#include "GLine.h"
#include "ShapeRecordIO.h"
#include "ShapeTransform.h"
#include "FlatPolygonRecord.h"
#include "filter/platform/FilterAngles.h"

namespace {
using Rec = FlatPolygonRecord;
static_assert(GPolygon::kFlatSize == sizeof(Rec), "polygon record size");
} // namespace

using namespace shaperec;

namespace {
// Keeps the edge count in 3..500, so 0 becomes 3 and 1000 becomes 500. Dividing a full turn by
// m_edge relies on it not being 0.
uint32_t ClampEdges(uint32_t n)
{
    return n < GPolygon::kMinEdges ? GPolygon::kMinEdges : (n > GPolygon::kMaxEdges ? GPolygon::kMaxEdges : n);
}

// A radius that is not positive (or not a number) is 0.
double ClampRadius(double r) { return r > 0.0 ? r : 0.0; }
} // namespace

GPolygon::GPolygon()
{
    StoreType(GT_POLYGON);
    StoreExplodeMask(0xFA);
    StoreClosed(1);
    StoreMovable(1);
}

GPolygon::GPolygon(const GPolygon& other) : GPolygon() { CopyFrom(other); }

GPolygon::GPolygon(const uint8_t* r) : GOutlineShape(r)
{
    m_center = Point(r, offsetof(Rec, center));
    m_edge = ClampEdges(U32(r, offsetof(Rec, edge)));
    m_radius = ClampRadius(F64(r, offsetof(Rec, radius)));
    m_rotate = F64(r, offsetof(Rec, rotate));
    // A rotation that is infinite or not a number would spoil every vertex, so it falls back to a
    // first vertex lying straight along +y.
    if (!std::isfinite(m_rotate))
        m_rotate = kPi / 2;
    InvalidateBox();
}

GPolygon* GPolygon::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size != kFlatSize)
        return nullptr;
    return new GPolygon(record);
}

GPolygon::~GPolygon() = default;

void GPolygon::CopyFrom(const GPolygon& o)
{
    if (this == &o)
        return;
    CopyBaseInPlace(o);
    m_center = o.m_center;
    m_edge = o.m_edge;
    m_radius = o.m_radius;
    m_rotate = o.m_rotate;
    // The cached outline still follows the old values, so it must go once the new ones are in.
    DropOutline();
}

GGraph* GPolygon::Clone() const { return new GPolygon(*this); }

// Returns 0 for an invalid shape. With no buffer or too little room it returns the size needed and
// writes nothing, so the caller has to compare the capacity itself to know whether a record was
// written.
uint32_t GPolygon::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    WriteFlatCommon(buffer, kFlatSize);
    PutPoint(buffer, offsetof(Rec, center), m_center);
    PutU32(buffer, offsetof(Rec, edge), m_edge);
    PutF64(buffer, offsetof(Rec, radius), m_radius);
    PutF64(buffer, offsetof(Rec, rotate), m_rotate);
    return kFlatSize;
}

// ---------------------------------------------------------------- parameters

void GPolygon::ParamsChanged()
{
    DropOutline();
    InvalidateBoxes();
}

void GPolygon::GetPolygonParams(PolygonParams& p) const
{
    p.center = m_center;
    p.edge = m_edge;
    p.radius = m_radius;
    p.rotate = m_rotate;
}

void GPolygon::SetPolygonParams(const PolygonParams& p)
{
    m_center = p.center;
    m_edge = ClampEdges(p.edge);
    m_radius = ClampRadius(p.radius);
    m_rotate = p.rotate;
    ParamsChanged();
}

// Angle of p seen from the centre, in radians. atan alone covers half a turn, so the signs of dx
// and dy choose the quadrant: dx = -1, dy = -1 gives pi/4, and adding pi makes 5pi/4. A point on
// the centre itself gives pi/2.
double GPolygon::AngleOfPoint(const GPoint& p) const
{
    const double dx = p.x - m_center.x, dy = p.y - m_center.y;
    if (dx == 0.0)
        return dy >= 0.0 ? kPi / 2 : 4.71238898038469;
    if (dx < 0.0)
        return std::atan(dy / dx) + kPi;
    const double a = std::atan(dy / dx);
    return dy < 0.0 ? a + kTwoPi : a;
}

void GPolygon::SetRadiusByPoint(const GPoint& p)
{
    // Taking whole steps off still leaves a vertex pointing at p, since the vertices are one step
    // apart. With 4 edges and p at 200 degrees, 200 goes to 110 and then 20, and the vertices at
    // 20, 110, 200 and 290 include p's direction.
    const double step = kTwoPi / m_edge;
    double a = AngleOfPoint(p);
    // The angle lies in [0, 2pi), so this takes at most m_edge steps.
    while (a > step)
        a -= step;
    m_rotate = a;
    m_radius = shapexf::Dist(m_center, p);
    ParamsChanged();
}

// ---------------------------------------------------------------- transforms

void GPolygon::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    for (GPoint* p : {&LabelPointRef(), &m_center})
        shapexf::Translate(*p, dx, dy, dz);
    MoveOutline(dx, dy, dz);
}

void GPolygon::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    shapexf::Rotate(LabelPointRef(), c, ca, sa);
    shapexf::Rotate(m_center, c, ca, sa);
    m_rotate += angle;
    RotateOutline(c, angle);
}

void GPolygon::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    shapexf::Mirror(LabelPointRef(), p1, p2);
    shapexf::Mirror(m_center, p1, p2);
    // Reflecting direction a in a line at angle t gives 2t - a: a vertex at 30 degrees mirrored in
    // a vertical line goes to 180 - 30 = 150.
    m_rotate = 2 * shapexf::MirrorLineAngle(p1, p2) - m_rotate;
    if (m_cache.Valid())
        m_cache.Group()->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

void GPolygon::Scale(const GPoint& c, double sx, double sy)
{
    // Only an even scale keeps the polygon regular.
    if (!Transformable() || std::fabs(sx - sy) > 1e-5 || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    shapexf::Scale(LabelPointRef(), c, sx, sy);
    shapexf::Scale(m_center, c, sx, sy);
    m_radius = std::fabs(sx) * m_radius;
    // A negative even scale flips both axes, which equals half a turn: sx = sy = -2 doubles the
    // radius and adds pi.
    if (sx < 0)
        m_rotate += kPi;
    ParamsChanged();
}

// ---------------------------------------------------------------- outline

std::unique_ptr<GLine> GPolygon::MakeOutline() const
{
    std::unique_ptr<GLine> line = NewOutlineLine();
    line->SetClosed(1);
    if (m_radius < kMinRadius) {
        line->AddPointValue(m_center);
    } else {
        const double step = kTwoPi / m_edge;
        double a = m_rotate;
        GPoint first;
        for (uint32_t k = 0; k < m_edge; ++k, a += step) {
            GPoint p(m_center.x + m_radius * std::cos(a), m_center.y + m_radius * std::sin(a), 0.0, kFullStrength);
            if (k == 0)
                first = p;
            line->AddPointValue(p);
        }
        // Repeats the stored first point rather than computing it from the summed angle, whose
        // rounding error could leave the ends slightly apart. Five edges give six points.
        line->AddPointValue(first);
    }
    line->SetClosed(1);
    return line;
}

int GPolygon::HitTest(const GPoint& P, double& tolerance, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid())
        return 0;
    if (flags & 1)
        return HitOutline(P, tolerance, flags, Q);
    double best = tolerance;
    uint32_t kind = 0;
    int result = 0;
    if (flags & 2) {
        const double d = shapexf::Dist(P, m_center);
        if (d <= best) {
            if (Q)
                *Q = m_center;
            best = d;
            kind = 2;
            result = 1;
        }
    }
    if (flags & 12) {
        GGroup* g = GetGeometry();
        if (!g)
            return result;
        const uint32_t ask = (flags & 4) ? 4 : 8;
        double tol = best;
        uint32_t k = ask;
        result = g->HitTest(P, tol, k, Q);
        if (result)
            flags = ask;
        return result;
    }
    tolerance = best;
    flags = kind;
    return result;
}

void GPolygon::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                           uint32_t background, const double*)
{
    if (!IsValid())
        return;
    GLine* line = Outline();
    if (!line)
        return;
    static const double kNoQuery[4] = {0, 0, 0, 0};
    line->DrawHandles(scale, dc, ox, oy, w, h, mode == 3 ? 2 : mode, background, kNoQuery);
}

void GPolygon::SetUnit(double unit) { StoreUnit(unit); }

void GPolygon::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    if (GLine* line = Outline())
        line->GetEndPoints(EnablePathOpt() ? mode : 2, ref, start, end);
}

void GPolygon::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(mode, pt, start, end);
}

void GPolygon::SetStartNear(const GPoint& pt)
{
    // Turns the polygon until its first vertex, where the outline starts, faces pt. The radius
    // stays, so the vertex need not land on pt.
    m_rotate = AngleOfPoint(pt);
    ParamsChanged();
}
