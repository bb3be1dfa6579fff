/*
 * Implements a curve shape that stores only its points and derives a flattened polyline from them
 * when geometry is needed. Drawing, bounds, containment, intersection and line hit tests go
 * through GeneratedLine, which builds the polyline once and keeps it in m_cache. An edit to the
 * points therefore has to drop that cache or apply the same change to the cached group, or the
 * drawn line and the points would disagree. Flat records are read by FromFlat and written by
 * WriteFlat as a fixed head followed by 32 bytes for each point.
 */
#include "GBezier.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>

#include "BezierGeometry.h"
#include "filter/platform/DrawContext.h"
#include "filter/core/GGroup.h"
#include "GLine.h"
#include "ShapeDevice.h"
#include "ShapeRecordIO.h"
#include "SizeLabel.h"
#include "FlatBezierRecord.h"

namespace {
using Rec = FlatBezierRecord;
// WriteFlat puts the first point at kFlatBaseSize, so a mismatch would make points overlap the
// head or leave a gap after it.
static_assert(GBezier::kFlatBaseSize == sizeof(Rec), "curve head size");
} // namespace

using namespace shaperec;

namespace {
// Measured in the XY plane only: two points that differ just in z are at distance 0.
double Dist(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

GBezier::GBezier()
{
    StoreType(GT_BEZIER);
    StoreExplodeMask(0xFA);
    StoreClosed(0);
    SetCombinationFlagBase(1);
    StoreMovable(1);
}

GBezier::GBezier(const GBezier& other) : GGraph() { CopyFrom(other); }

// Reads count points without a bound check of its own, so the caller must have proved that the
// record holds them, as FromFlat does. Point 3 starts at 2432 + 32 * 3 = 2528.
GBezier::GBezier(const uint8_t* r, uint32_t count) : GGraph(r)
{
    for (uint32_t i = 0; i < count; ++i)
        m_points.Adopt(std::make_unique<GPoint>(Point(r, kFlatBaseSize + 32 * i)));
    if (!ShowTextFlag())
        StoreLabelPoint(LabelPointRef(), 0);
    // Marks the box stale, so the first GetBoundRect measures the polyline.
    InvalidateBox();
}

// The caller owns the returned object. Null means no record, one shorter than the head, or a size
// that disagrees with the stored point count.
GBezier* GBezier::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size < kFlatBaseSize)
        return nullptr;
    // The point count must fit the record before a single point is read.
    const uint64_t n = U32(record, offsetof(Rec, point_count));
    // The sum is done in 64 bits because 32 * n can pass the 32-bit range and wrap round to a
    // matching size. The match must be exact: three points need 2432 + 96 = 2528 bytes, and a
    // longer record is refused too.
    if (uint64_t(kFlatBaseSize) + 32 * n != uint64_t(size))
        return nullptr;
    return new GBezier(record, uint32_t(n));
}

GBezier::~GBezier()
{
    RemoveAllPoints();
    m_selectedPoints.RemoveAll();
}

// Makes a deep copy, so the two curves share no GPoint. The polyline is not copied; the target
// flattens its own when first asked.
void GBezier::CopyFrom(const GBezier& o)
{
    // Without this test, self-assignment would delete the points before they could be copied.
    if (this == &o)
        return;
    RemoveAllPoints();
    // The target's own path option is saved here and put back after the base copy, so copying does
    // not change how GetEndPoints chooses its ends.
    uint32_t pathOpt = EnablePathOpt();
    CopyBaseInPlace(o);
    SetEnablePathOpt(pathOpt);
    for (PointPos p = o.m_points.GetHeadPosition(); p; p = o.m_points.GetNext(p))
        m_points.Adopt(std::make_unique<GPoint>(**p));
    m_labelLength = m_labelArea = 0;
}

GGraph* GBezier::Clone() const { return new GBezier(*this); }

// A snapshot by value in list order, which MakeLine feeds to the flattening; later edits to the
// points do not reach it.
std::vector<ShapeVertex> GBezier::Vertices() const
{
    std::vector<ShapeVertex> v;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        v.emplace_back((*p)->x, (*p)->y, (*p)->z, (*p)->strength);
    return v;
}

// Works in two steps: with a null or too small buffer it writes nothing and returns the size
// needed, and with enough room it writes the record and returns the same number. A result of 0
// means an invalid shape or a size over the flat limit.
uint32_t GBezier::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Computed in 64 bits so that the limit test sees the true size; the cast to 32 bits comes
    // only after it.
    const uint64_t size64 = uint64_t(kFlatBaseSize) + 32ull * m_points.GetCount();
    if (flatsize::Exceeds(size64))
        return 0;
    const uint32_t size = uint32_t(size64);
    if (!buffer || capacity < size)
        return size;
    WriteFlatCommon(buffer, size);
    PutU32(buffer, offsetof(Rec, point_count), m_points.GetCount());
    uint32_t off = kFlatBaseSize;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p), off += 32)
        PutPoint(buffer, off, **p);
    return size;
}

void GBezier::AddPoint(GPoint* p)
{
    if (!p)
        return;
    // The list takes over the pointer and RemoveAllPoints later deletes it, so p must come from
    // new and the caller must not free it.
    m_points.AddTail(p);
    m_cache.Drop();
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GBezier::RemoveAllPoints()
{
    // The selection holds positions inside m_points, so it is emptied before the nodes go;
    // otherwise DrawHandles would follow positions that no longer exist.
    m_selectedPoints.RemoveAll();
    m_points.DeleteAll();
    m_cache.Drop();
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

// Rewrites the pointers held by the nodes, so A B C becomes C B A while the GPoint objects keep
// their addresses.
void GBezier::Reverse()
{
    std::vector<GPoint*> v;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        v.push_back(*p);
    size_t i = v.size();
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        *p = v[--i];
    m_cache.Drop();
}

// Rotates a closed curve so that it begins at target. The last point is taken as the closing
// repeat of the first: it stays last and receives the values of the new start. With A B C D A' and
// target C, the order becomes C D A B C'.
void GBezier::SetStartAt(GPoint* target)
{
    if (!IsClosed() || m_points.GetCount() < 2 || !target || *m_points.GetHeadPosition() == target)
        return;
    std::vector<GPoint*> v;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        v.push_back(*p);
    const size_t n = v.size();
    size_t k = n;
    // The closing point is left out of the search, so asking for it, or for a pointer outside the
    // list, leaves k at n and changes nothing.
    for (size_t i = 0; i + 1 < n; ++i)
        if (v[i] == target)
            k = i;
    if (k == n)
        return;
    std::vector<GPoint*> order;
    for (size_t i = k; i + 1 < n; ++i)
        order.push_back(v[i]);
    for (size_t i = 0; i < k; ++i)
        order.push_back(v[i]);
    *v[n - 1] = *v[k];
    order.push_back(v[n - 1]);
    size_t i = 0;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        *p = order[i++];
    // Selected positions now carry other points, so the old selection has lost its meaning.
    m_selectedPoints.RemoveAll();
    m_cache.Drop();
}

template <typename F>
void GBezier::ForEachPoint(F f)
{
    // The label point goes through the same change as the curve, which keeps its place relative to
    // it.
    f(LabelPointRef());
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        f(**p);
}

void GBezier::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    ForEachPoint([&](GPoint& p) { p.x += dx; p.y += dy; p.z += dz; });
    // A shift keeps the form of the curve, so the cached polyline is shifted along instead of
    // being flattened again.
    if (m_cache.Valid())
        m_cache.Group()->Move(dx, dy, dz);
    InvalidateBoxes();
}

void GBezier::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    ForEachPoint([&](GPoint& p) {
        // Both offsets are taken before p.x is written, since the second formula needs the old x.
        // A quarter turn about the origin (angle pi / 2) sends (1, 0) to (0, 1).
        double x = p.x - c.x, y = p.y - c.y;
        p.x = c.x + ca * x - sa * y;
        p.y = c.y + sa * x + ca * y;
    });
    if (m_cache.Valid())
        m_cache.Group()->Rotate(c, angle);
    InvalidateBoxes();
}

void GBezier::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (std::fabs(kx) <= 1e-5 && std::fabs(ky) <= 1e-5))
        return;
    if (std::fabs(kx) > 1e-5)
        ForEachPoint([&](GPoint& p) { p.x += (p.y - c.y) * kx; });
    // Runs after the x shear and uses the changed x. About the origin with kx = ky = 1, the point
    // (1, 1) becomes (2, 1) and then (2, 3).
    if (std::fabs(ky) > 1e-5)
        ForEachPoint([&](GPoint& p) { p.y += (p.x - c.x) * ky; });
    // The cached group gets no matching shear, so the polyline must be built again from the new
    // points.
    m_cache.Drop();
    InvalidateBoxes();
}

void GBezier::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two equal points define no axis, and the slope below would divide by zero.
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    // A vertical axis has no finite slope and is handled apart: the axis x = 5 sends x = 2 to 8.
    if (std::fabs(p1.x - p2.x) <= 1e-5) {
        ForEachPoint([&](GPoint& p) { p.x = 2 * p1.x - p.x; });
    } else {
        // Reflects in the line of slope m through p1. For the axis y = x through the origin, m = 1
        // and d = 2, so (3, 1) becomes (1, 3).
        const double m = (p2.y - p1.y) / (p2.x - p1.x), d = 1 + m * m;
        ForEachPoint([&](GPoint& p) {
            double x = p.x, y = p.y;
            p.x = ((1 - m * m) * x + 2 * m * y + 2 * m * m * p1.x - 2 * m * p1.y) / d;
            p.y = (2 * m * x - (1 - m * m) * y - 2 * m * p1.x + 2 * p1.y) / d;
        });
    }
    if (m_cache.Valid())
        m_cache.Group()->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

void GBezier::Scale(const GPoint& c, double sx, double sy)
{
    // Refused only when both factors are near zero, which would collapse the curve onto c.
    if (!Transformable() || (std::fabs(sx) <= 1e-5 && std::fabs(sy) <= 1e-5))
        return;
    ForEachPoint([&](GPoint& p) {
        p.x = c.x + (p.x - c.x) * sx;
        p.y = c.y + (p.y - c.y) * sy;
    });
    m_cache.Drop();
    InvalidateBoxes();
}

// Gives target a copy of the curve when Answers rejects the mode, and the polyline otherwise. With
// fewer than two points there is no line to give, so nothing is added.
void GBezier::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    if (!Answers(mode)) {
        if (target)
            target->Adopt(std::make_unique<GBezier>(*this), after);
        return;
    }
    if (m_points.GetCount() < 2)
        return;
    if (m_cache.Valid()) {
        if (!target || !m_cache.Line())
            return;
        auto copy = std::make_unique<GLine>(*m_cache.Line());
        // No override in this class passes process or selection on to a cached line, so the copy
        // takes the current values from the curve.
        copy->SetLayerId(LayerId());
        copy->SetProcess(Process());
        copy->SetSelected(IsSelected());
        copy->SetUnit(Unit());
        target->Adopt(std::move(copy), after);
        return;
    }
    if (std::unique_ptr<GLine> line = MakeLine())
        m_cache.SetHandingOut(std::move(line), Domain(), target, after);
}

std::unique_ptr<GLine> GBezier::MakeLine() const
{
    std::vector<ShapeVertex> pts = BezierGeometry::Flatten(Vertices(), IsClosed() != 0, Unit());
    if (pts.empty())
        return nullptr;
    auto line = std::make_unique<GLine>();
    for (const ShapeVertex& v : pts)
        line->AddPointValue(GPoint(v.x, v.y, v.z, v.strength));
    line->SetLayerId(LayerId());
    line->SetColor(Color());
    line->SetProcess(Process());
    line->SetSelected(IsSelected());
    line->SetClosed(IsClosed());
    line->SetUnit(Unit());
    return line;
}

// Builds the polyline on the first call and returns the kept one until an edit drops it. Nothing
// is built for an invalid shape or fewer than two points, so callers must be ready for null.
GLine* GBezier::GeneratedLine() const
{
    // what Explode without a target and mask 2 builds
    if (!m_cache.Valid() && IsValid() && Answers(ExplodeMode::Flatten) && m_points.GetCount() >= 2)
        if (std::unique_ptr<GLine> line = MakeLine())
            m_cache.Set(std::move(line), Domain());
    return m_cache.Line();
}

void GBezier::BuildContour(GGroup* target, Position after, const void* params32)
{
    if (!IsValid() || !params32)
        return;
    GLine* l = GeneratedLine();
    if (!l || !l->GetHeadPosition() || !target)
        return;
    // The cast cannot be checked, so params32 has to point to a LineTypeParams.
    target->Adopt(GLine::ContourCopy(*l, *this, *static_cast<const LineTypeParams*>(params32)), after);
}

// On entry flags says what to test: 1 the polyline, which shuts out the rest, 2 the box centre, 4
// the points. After a centre or point test it holds what was hit: 8, 4, or 0 for nothing.
int GBezier::HitTest(const GPoint& P, double& d, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid())
        return 0;
    if (flags & 1) {
        GLine* l = GeneratedLine();
        if (!l)
            return 0;
        // The line is tested with a copy of the tolerance, so d keeps the caller's value here,
        // while flags takes the line's answer.
        double t = d;
        uint32_t f = 1;
        int r = l->HitTest(P, t, f, Q);
        flags = f;
        return r;
    }
    double best = d;
    int answer = 0;
    uint32_t code = 0;
    if ((flags & 2) && IsBoxValid()) {
        GPoint c = CachedBox().Centre();
        if (Dist(c, P) < best) {
            // A centre hit leaves the z and strength of Q alone, whereas a point hit copies the
            // whole point.
            if (Q) { Q->x = c.x; Q->y = c.y; }
            best = Dist(c, P);
            answer = 1;
            code = 8;
        }
    }
    // Each hit lowers best, so a point replaces the centre only when it is strictly nearer. With d
    // = 5, the centre at 3 and a point at 2, the result is code 4 and d = 2.
    if (flags & 4)
        for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
            if (Dist(**p, P) < best) {
                if (Q) *Q = **p;
                best = Dist(**p, P);
                answer = 1;
                code = 4;
            }
    d = best;
    flags = code;
    return answer;
}

void GBezier::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid())
        return;
    if (GLine* l = GeneratedLine())
        l->DrawPreview(scale, dc, ox, oy, w, h);
    DrawSizeLabel(scale, dc, ox, oy, w, h);
}

void GBezier::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                   int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t)
{
    if (!IsValid())
        return;
    if (GLine* l = GeneratedLine())
        l->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, 0);
}

void GBezier::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                          uint32_t colour, const double query[4])
{
    using namespace drawfilter::platform;
    if (!IsValid() || mode == 0 || !dc)
        return;
    static const double kNone[4] = {0, 0, 0, 0};
    const double* S = query ? query : kNone;
    // A window without width and height is a single spot: the earlier selection is kept and
    // painted again below. A window with any extent starts a new selection.
    const bool point = !(S[2] - S[0] != 0 || S[1] - S[3] != 0);
    if (!point)
        m_selectedPoints.RemoveAll();
    GBox box;
    GetBoundRect(box);
    shapedev::View view{scale / 1000.0, ox, oy, w, h};
    PointPos first = m_points.GetHeadPosition();
    if (!first || !Owner() || !view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    const ColorRef inv = shapedev::Inverse(colour);
    Pen old = dc->selectPen(Pen{PenStyle::Solid, 0, inv});
    auto inside = [&](const GPoint& p) { return S[0] <= p.x && p.x <= S[2] && S[1] <= p.y && p.y <= S[3]; };
    int32_t X = view.X((*first)->x), Y = view.Y((*first)->y);
    dc->rectangle(X - 4, Y - 4, X + 4, Y + 4);
    // When the owner counts more than one selected graph, only the frame of the first point is
    // drawn and no point is added to the selection.
    if (Owner()->SelectedCount() <= 1) {
        if (inside(**first)) {
            dc->fillRect(DevRect{X - 6, Y - 6, X + 6, Y + 6}, inv);
            m_selectedPoints.AddTail(first);
        }
        if (mode != 1) {
            int32_t lx = X, ly = Y;
            for (PointPos p = m_points.GetNext(first); p; p = m_points.GetNext(p)) {
                int32_t px = view.X((*p)->x), py = view.Y((*p)->y);
                // Thins out crowded handles by comparing with the last one drawn. After one at
                // (100, 50), a point at (102, 52) gets no frame, but one at (103, 50) does.
                if (std::abs(px - lx) >= 3 || std::abs(py - ly) >= 3) {
                    dc->rectangle(px - 2, py - 2, px + 2, py + 2);
                    lx = px;
                    ly = py;
                }
                // Tested for thinned-out handles too, so a point without a frame can still be
                // selected.
                if (inside(**p)) {
                    dc->fillRect(DevRect{px - 4, py - 4, px + 4, py + 4}, inv);
                    m_selectedPoints.AddTail(p);
                }
            }
            if (point)
                for (auto s = m_selectedPoints.GetHeadPosition(); s; s = m_selectedPoints.GetNext(s)) {
                    PointPos p = *s;
                    int32_t px = view.X((*p)->x), py = view.Y((*p)->y);
                    dc->fillRect(DevRect{px - 4, py - 4, px + 4, py + 4}, inv);
                }
        }
    }
    dc->selectPen(old);
}

void GBezier::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (m_cache.Valid())
        m_cache.Group()->SetDomain(domain);
}

void GBezier::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid()) {
        // Measured on the polyline and not on the points, because a smooth curve can bulge past
        // the box of its points.
        GLine* l = GeneratedLine();
        if (l) {
            GBox b;
            l->GetBoundRect(b);
            StoreBox(b);
        }
    }
    box = CachedBox();
}

void GBezier::SetUnit(double unit)
{
    StoreUnit(unit);
    // The unit is an input of the flattening, so a line made with the old one no longer fits.
    m_cache.Drop();
}

void GBezier::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_cache.Line())
        m_cache.Line()->SetColor(color);
}

void GBezier::SetLayerId(uint32_t id)
{
    StoreLayerId(id);
    if (m_cache.Line())
        m_cache.Line()->SetLayerId(id);
}

// Mode 2, or a path option that is off, gives the stored order. Otherwise a closed curve starts
// and ends at its point nearest to R, and an open one starts at the nearer end, or at the tail
// when both are equally far. Without points, start and end stay as they came.
void GBezier::GetEndPoints(uint32_t mode, const GPoint& R, GPoint& start, GPoint& end) const
{
    PointPos head = m_points.GetHeadPosition();
    if (!head)
        return;
    PointPos tail = m_points.GetTailPosition();
    if (mode == 2 || !EnablePathOpt()) {
        start = **head;
        end = **tail;
    } else if (IsClosed()) {
        PointPos best = head;
        for (PointPos p = head; p; p = m_points.GetNext(p))
            if (Dist(**p, R) < Dist(**best, R))
                best = p;
        start = end = **best;
    } else if (Dist(**tail, R) > Dist(**head, R)) {
        start = **head;
        end = **tail;
    } else {
        start = **tail;
        end = **head;
    }
}

void GBezier::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // Only reports the ends; unlike SetStartNear, it leaves the point order alone.
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

void GBezier::SetStartNear(const GPoint& P)
{
    PointPos head = m_points.GetHeadPosition();
    if (!head)
        return;
    if (IsClosed()) {
        PointPos best = head;
        // The strict test keeps the earliest of equally near points, so the head wins over a
        // closing point at the same place.
        for (PointPos p = head; p; p = m_points.GetNext(p))
            if (Dist(**p, P) < Dist(**best, P))
                best = p;
        SetStartAt(*best);
    } else if (Dist(**head, P) > Dist(**m_points.GetTailPosition(), P)) {
        Reverse();
    }
}

bool GBezier::Contains(const GPoint& pt) const { return IsValid() && ShapeCache::Contains(GeneratedLine(), pt); }

void GBezier::GetMarkPoint(GPoint& pt) const { ShapeCache::MarkPoint(GeneratedLine(), pt); }

int GBezier::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    return ShapeCache::Intersects(GeneratedLine(), other, useOffset, offset, crossing);
}

GGroup* GBezier::GetGeometry() const
{
    // Called for its effect: it fills the cache whose group is returned next.
    GeneratedLine();
    return m_cache.Group();
}

void GBezier::DrawSizeLabel(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!SizeLabelSwitch() || !dc)
        return;
    SizeLabel::DrawAlongLine(dc, scale, ox, oy, w, h, *this, GeneratedLine(), m_labelLength, m_labelArea);
}
