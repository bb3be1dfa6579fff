/*
 * Implements a shape made of one point and a drill time, so the box, hit tests and drawing come
 * straight from that point without a cached line. Each transform changes the label point and the
 * drill point alike and then invalidates the boxes. Flat records have one fixed size. The two
 * drawing paths paint the same small ellipse but map coordinates differently: the preview scales
 * them itself, while Draw asks a device context.
 */
#include "GDrill.h"

#include <cmath>

#include "filter/core/GGroup.h"
#include "filter/platform/DrawContext.h"
#include "ShapeDevice.h"
#include "ShapeDomain.h"
#include "ShapeRecordIO.h"
#include "ShowTextLabel.h"
#include "ShapeTransform.h"
#include "FlatDrillRecord.h"

namespace {
using Rec = FlatDrillRecord;
static_assert(GDrill::kFlatSize == sizeof(Rec), "drill record size");
} // namespace

using namespace shaperec;
using namespace drawfilter::platform;

GDrill::GDrill()
{
    StoreType(GT_DRILL);
    StoreExplodeMask(0xF0);
    StoreClosed(0);
    StoreMovable(1);
}

GDrill::GDrill(const GDrill& other) : GDrill() { CopyFrom(other); }

// Reads at fixed offsets without checking the size, so records should come in through FromFlat,
// which does.
GDrill::GDrill(const uint8_t* r) : GGraph(r), m_point(shaperec::Point(r, offsetof(Rec, center))), m_drillTime(U32(r, offsetof(Rec, delay_time)))
{
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

GDrill* GDrill::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size != kFlatSize)
        return nullptr;
    return new GDrill(record);
}

GDrill::~GDrill() = default;

void GDrill::CopyFrom(const GDrill& o)
{
    if (this == &o)
        return;
    CopyBaseInPlace(o);
    m_point = o.m_point;
    m_drillTime = o.m_drillTime;
}

GGraph* GDrill::Clone() const { return new GDrill(*this); }

void GDrill::GetDrillParams(DrillParams& p) const
{
    p.point = m_point;
    p.drill_time = m_drillTime;
    p.aux1 = m_aux1;
    p.aux2 = m_aux2;
}

void GDrill::SetDrillParams(const DrillParams& p)
{
    m_point = p.point;
    m_drillTime = p.drill_time;
    m_aux1 = p.aux1;
    m_aux2 = p.aux2;
    // The point may have changed, and the stored box is built from it.
    InvalidateBoxes();
}

uint32_t GDrill::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    WriteFlatCommon(buffer, kFlatSize);
    PutPoint(buffer, offsetof(Rec, center), m_point);
    PutU32(buffer, offsetof(Rec, delay_time), m_drillTime);
    return kFlatSize;
}

// ---------------------------------------------------------------- transforms

void GDrill::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    for (GPoint* p : {&LabelPointRef(), &m_point}) {
        p->x += dx;
        p->y += dy;
        p->z += dz;
    }
    InvalidateBoxes();
}

void GDrill::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    // Worked out once, so both points turn by exactly the same amount.
    const double ca = std::cos(angle), sa = std::sin(angle);
    shapexf::Rotate(LabelPointRef(), c, ca, sa);
    shapexf::Rotate(m_point, c, ca, sa);
    InvalidateBoxes();
}

void GDrill::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (shapexf::NearZero(kx) && shapexf::NearZero(ky)))
        return;
    for (GPoint* p : {&LabelPointRef(), &m_point}) {
        // The x shear comes first and the y shear uses its result. About the origin with kx = ky =
        // 1, the point (3, 2) becomes (5, 2) and then (5, 7).
        if (!shapexf::NearZero(kx))
            p->x += (p->y - c.y) * kx;
        if (!shapexf::NearZero(ky))
            p->y += (p->x - c.x) * ky;
    }
    InvalidateBoxes();
}

void GDrill::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    shapexf::Mirror(LabelPointRef(), p1, p2);
    shapexf::Mirror(m_point, p1, p2);
    InvalidateBoxes();
}

void GDrill::Scale(const GPoint& c, double sx, double sy)
{
    if (!Transformable() || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    shapexf::Scale(LabelPointRef(), c, sx, sy);
    shapexf::Scale(m_point, c, sx, sy);
    InvalidateBoxes();
}

// ---------------------------------------------------------------- queries

void GDrill::Explode(GGroup* target, Position after, ExplodeMode)
{
    if (!IsValid() || !target)
        return;
    // The mode is not looked at: a valid drill hands over a copy of itself for each one.
    target->Adopt(std::make_unique<GDrill>(*this), after);
}

void GDrill::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid())
        StoreBox(GBox(m_point, m_point));
    box = CachedBox();
}

int GDrill::HitTest(const GPoint& P, double& tolerance, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid())
        return 0;
    const double d = shapexf::Dist(P, m_point);
    // A hit with bit 1 returns at once and leaves tolerance, flags and Q as they came; a miss
    // clears flags.
    if (flags & 1) {
        if (d < tolerance)
            return 1;
        flags = 0;
        return 0;
    }
    uint32_t kind = 0;
    // The first hit lowers tolerance to d, and the strict test then fails for the next bit. With
    // both bits asked, d = 2 and a tolerance of 5, bit 2 hits, 2 < 2 fails for bit 4, and flags
    // becomes 2.
    for (uint32_t bit : {2u, 4u}) {
        if ((flags & bit) && d < tolerance) {
            tolerance = d;
            if (Q)
                *Q = m_point;
            // The centre kind wins when both are asked.
            if (!kind)
                kind = bit;
        }
    }
    flags = kind;
    return kind ? 1 : 0;
}

// ---------------------------------------------------------------- drawing

void GDrill::DrawMark(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid() || !dc)
        return;
    const double s = scale / 1000.0;
    const double x = s * m_point.x, y = s * m_point.y;
    // The point is scaled before this test, so ox and oy are in scaled units. Written as a negated
    // condition, it also turns away a NaN coordinate.
    if (!(ox <= x && x <= ox + w && oy <= y && y <= oy + h))
        return;
    const int32_t px = shapedev::Trunc(x - ox + 0.5);
    // Device y runs downwards, so the height is flipped: with h = 200 and y - oy = 30, the mark is
    // centred on row 170.
    const int32_t py = h - shapedev::Trunc(y - oy + 0.5);
    const Pen old = dc->selectPen(Pen{PenStyle::Solid, 1, Color()});
    dc->ellipse(px - 2, py + 2, px + 2, py - 2);
    dc->selectPen(old);
}

void GDrill::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    DrawMark(scale, dc, ox, oy, w, h);
    uint32_t laserWay = 0;
    double spacing = 0, rowOffset = 0;
    // Each of the four low bits of laserWay adds one mark. With laserWay = 5, k = 0 and k = 2 are
    // drawn, the second shifted by two spacings.
    if (ShapeDomain::MultiHead(Domain(), LayerId(), laserWay, spacing, rowOffset)) {
        const double s = scale / 1000.0;
        // Changing the view origin moves the mark the other way: for positive values a lower oy
        // lifts it on screen, and a higher ox puts it further left.
        const double yo = oy - 1.1 * rowOffset * s;
        for (int k = 0; k < 4; ++k)
            if (laserWay & (1u << k))
                DrawMark(scale, dc, ox + k * spacing * s, yo, w, h);
    }
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}

void GDrill::Draw(double, DrawContext* mapDc, DrawContext* dc, DrawContext*, const GVector& origin, int32_t, int32_t,
                  int32_t, int32_t, int32_t)
{
    if (!mapDc || !dc)
        return;
    const DevPoint lp{shapedev::Trunc(m_point.x - origin.x + 0.5), shapedev::Trunc(m_point.y - origin.y + 0.5)};
    // The mapping comes from mapDc while the drawing goes to dc. The 2 pixel radius is applied
    // after the mapping, so the mark keeps its size at any zoom.
    const DevPoint p = mapDc->logicalToDevice(lp);
    const Pen old = dc->selectPen(Pen{PenStyle::Solid, 1, Color()});
    dc->ellipse(p.x - 2, p.y + 2, p.x + 2, p.y - 2);
    dc->selectPen(old);
    DrawShowTextOfDraw(*this, dc, origin, mapDc, nullptr);
}
