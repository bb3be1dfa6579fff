/*
 * Implements an ellipse or elliptical arc that is stored as centre, two radii, rotation and two
 * angles, and turned into a polyline when one is needed. Queries, contour building and general
 * drawing go through GeneratedLine, which builds the polyline once and keeps it in m_cache. Edits
 * either carry that polyline along, as Move, Rotate and Mirror do, or drop it so that the next
 * query rebuilds it. The angles, the direction flag and the closed flag must agree, so the methods
 * that set angles bring the sweep back within one turn and snap a nearly full turn to exactly one.
 */
#include "GEllipse.h"

#include <cmath>

#include "filter/platform/DrawContext.h"
#include "filter/core/GGroup.h"
#include "GLine.h"
#include "ShapeDevice.h"
#include "ShapeDomain.h"
#include "ShapeRecordIO.h"
#include "SizeLabel.h"
#include "FlatArcRecord.h"
#include "filter/platform/FilterAngles.h"

namespace {
using Rec = FlatArcRecord;
// Fields are read and written at offsets of this struct while lengths are checked against
// kFlatSize, so the two sizes must match.
static_assert(GEllipse::kFlatSize == sizeof(Rec), "arc record size");
} // namespace

using namespace shaperec;


// The angles span 2.25 pi - 0.25 pi = 2 pi, one whole turn, which is what the closed flag
// requires. The radii keep their 0.01 defaults from the class.
GEllipse::GEllipse()
{
    StoreType(GT_ELLIPSE);
    StoreExplodeMask(0xFA);
    StoreClosed(1);
    SetCombinationFlagBase(1);
    StoreMovable(1);
    m_center = GPoint(0, 0, 0, 0);
    m_begin = kPi / 4;
    m_end = 2.25 * kPi;
}

GEllipse::GEllipse(const GEllipse& other) : GGraph()
{
    CopyFrom(other);
}

// Rebuilds the shape from a record of at least kFlatSize bytes; FromFlat checks that before
// calling. The angles are normalised here because a record may hold several turns or an end on the
// wrong side of the start.
GEllipse::GEllipse(const uint8_t* r) : GGraph(r)
{
    m_center = Point(r, offsetof(Rec, center));
    // The 0.01 floor keeps both radii above the Degenerate limit. A NaN also ends up as 0.01,
    // since fmax returns its other argument.
    m_a = std::fmax(F64(r, offsetof(Rec, radius_a)), 0.01);
    m_b = std::fmax(F64(r, offsetof(Rec, radius_b)), 0.01);
    if (std::isnan(m_a)) m_a = 0.01;
    if (std::isnan(m_b)) m_b = 0.01;
    m_rotate = F64(r, offsetof(Rec, rotate));
    m_begin = F64(r, offsetof(Rec, begin));
    m_end = F64(r, offsetof(Rec, end));
    m_deasil = U32(r, offsetof(Rec, deasil));
    m_customizeFlag = U32(r, offsetof(Rec, CustomizeFlag));
    // Closed is worked out from the angles: it is cleared here and set again only by a branch that
    // finds a full turn.
    StoreClosed(0);
    double& s = m_begin;
    double& e = m_end;
    // Full means within 1e-4 of 2 pi. A sweep of 6.2831 differs by about 0.000085, so it counts
    // and is snapped to exactly one turn.
    auto full = [&](double d) { return std::fabs(d - kTwoPi) <= 1e-4; };
    if (m_deasil == 0) {
        if (full(e - s)) {
            e = s + kTwoPi;
            StoreClosed(1);
        } else if (s > e) {
            // Whole turns are taken off first, leaving a few for the loop, which tests for a full
            // turn after each step. With begin 1.5 pi and end 0.5 pi, one step gives end 2.5 pi
            // and a sweep of pi.
            e = EllipseGeometry::WrapUp(e, s - 4 * kTwoPi);
            for (int g = 0; s > e && g < 8; ++g) {
                e += kTwoPi;
                if (full(e - s)) { e = s + kTwoPi; StoreClosed(1); break; }
            }
        } else if (e > s + kTwoPi) {
            e = EllipseGeometry::WrapDown(e, s + 4 * kTwoPi);
            for (int g = 0; e > s + kTwoPi && g < 8; ++g) {
                e -= kTwoPi;
                if (full(e - s)) { e = s + kTwoPi; StoreClosed(1); break; }
            }
        }
    } else {
        // The same steps for falling angles, where end lies below begin. On a full turn it is
        // begin that gets snapped, so end keeps its value here.
        if (full(s - e)) {
            s = e + kTwoPi;
            StoreClosed(1);
        } else if (e > s) {
            e = EllipseGeometry::WrapDown(e, s + 4 * kTwoPi);
            for (int g = 0; e > s && g < 8; ++g) {
                e -= kTwoPi;
                if (full(s - e)) { s = e + kTwoPi; StoreClosed(1); break; }
            }
        } else if (s - kTwoPi > e) {
            e = EllipseGeometry::WrapUp(e, s - 4 * kTwoPi);
            for (int g = 0; s - kTwoPi > e && g < 8; ++g) {
                e += kTwoPi;
                if (full(s - e)) { s = e + kTwoPi; StoreClosed(1); break; }
            }
        }
    }
    if (!ShowTextFlag())
        StoreLabelPoint(LabelPointRef(), 0);
    // The angles may just have changed, so the box has to be derived again from them on the next
    // GetBoundRect.
    InvalidateBox();
}

// Accepts only a record of exactly kFlatSize bytes and returns null for a null pointer or another
// length. The caller owns the new object.
GEllipse* GEllipse::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size != kFlatSize)
        return nullptr;
    return new GEllipse(record);
}

GEllipse::~GEllipse() = default;

void GEllipse::CopyFrom(const GEllipse& o)
{
    if (this == &o)
        return;
    // The path option belongs to the receiving object, so it is saved across the base copy and put
    // back. A new copy or clone therefore keeps its own default instead of taking the source's
    // setting.
    uint32_t pathOpt = EnablePathOpt();
    CopyBaseInPlace(o);
    SetEnablePathOpt(pathOpt);
    m_center = o.m_center;
    m_a = o.m_a;
    m_b = o.m_b;
    m_rotate = o.m_rotate;
    m_begin = o.m_begin;
    m_end = o.m_end;
    m_deasil = o.m_deasil;
    m_customizeFlag = o.m_customizeFlag;
    // The old polyline describes the shape before the copy. It is dropped, not copied from the
    // source, and this object builds its own when asked.
    m_cache.Drop();
    m_labelLength = m_labelArea = 0;
}

GGraph* GEllipse::Clone() const { return new GEllipse(*this); }

// Returns a snapshot by value: later changes to the members do not reach it, so take a new one
// after each edit. The closed flag is not part of it and is passed separately to LocalOutline.
EllipseGeometry GEllipse::Geo() const
{
    EllipseGeometry g;
    g.cx = m_center.x;
    g.cy = m_center.y;
    g.a = m_a;
    g.b = m_b;
    g.rotate = m_rotate;
    g.begin = m_begin;
    g.end = m_end;
    g.deasil = m_deasil;
    return g;
}

// Returns 0 for an invalid shape. With a null or too small buffer it writes nothing and returns
// the size needed, so a caller must compare its capacity with the result before reading the
// buffer.
uint32_t GEllipse::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    WriteFlatCommon(buffer, kFlatSize);
    PutPoint(buffer, offsetof(Rec, center), m_center);
    PutF64(buffer, offsetof(Rec, radius_a), m_a);
    PutF64(buffer, offsetof(Rec, radius_b), m_b);
    PutF64(buffer, offsetof(Rec, rotate), m_rotate);
    PutF64(buffer, offsetof(Rec, begin), m_begin);
    PutF64(buffer, offsetof(Rec, end), m_end);
    PutU32(buffer, offsetof(Rec, deasil), m_deasil);
    PutU32(buffer, offsetof(Rec, CustomizeFlag), m_customizeFlag);
    return kFlatSize;
}

// ---------------------------------------------------------------- parameters

void GEllipse::SetArc(const ArcParams& p)
{
    m_center = p.center;
    m_a = p.radius_a;
    m_b = p.radius_b;
    m_rotate = p.rotate;
    // The order of the two given angles does not matter, as the direction flag decides it. Angles
    // 5 and 1 become begin 1, end 5 when deasil is 0, and begin 5, end 1 otherwise.
    const double lo = std::fmin(p.angle1, p.angle2), hi = std::fmax(p.angle1, p.angle2);
    m_deasil = p.deasil;
    m_begin = m_deasil == 0 ? lo : hi;
    m_end = m_deasil == 0 ? hi : lo;
    m_labelLength = m_labelArea = 0;
    // The comparison is negated so that a NaN radius also falls to 0.01.
    if (!(m_a >= 0.01)) m_a = 0.01;
    if (!(m_b >= 0.01)) m_b = 0.01;
    // Must be read before the flag is cleared; it is what tells a full ellipse from an empty arc
    // when both angles are equal.
    const bool wasClosed = IsClosed();
    SetClosed(0);
    const double s = m_begin, e = m_end;
    if (std::fabs(std::fabs(e - s) - kTwoPi) <= 1e-4) {
        SetClosed(1);
    } else if (std::fabs(e - s) < 1e-4 && wasClosed) {
        // Equal angles on a shape that was closed are taken as a whole turn, added in the drawing
        // direction. On an open shape they stay a sweep of zero.
        m_end = m_deasil == 0 ? s + kTwoPi : s - kTwoPi;
        SetClosed(1);
    } else if (m_deasil == 0 && e - (s + kTwoPi) > 1e-4) {
        // Whole turns first, so that a huge angle costs no loop.
        m_end = EllipseGeometry::WrapDown(m_end, s + 3 * kTwoPi);
        // With s = 0 and an end of 5 pi the loop gives 3 pi, then pi, and stops with a sweep of
        // pi. Each step is tested, so an end near a whole number of turns closes the shape. The
        // count of 8 bounds the loop if the angle cannot shrink, as with infinity.
        for (int g = 0; m_end - (s + kTwoPi) > 1e-4 && g < 8; ++g) {
            m_end -= kTwoPi;
            if (std::fabs(m_end - s - kTwoPi) <= 1e-4) {
                m_end = s + kTwoPi;
                SetClosed(1);
            }
        }
    } else if (m_deasil != 0 && (s - kTwoPi) - e > 1e-4) {
        m_end = EllipseGeometry::WrapUp(m_end, s - 3 * kTwoPi);
        for (int g = 0; (s - kTwoPi) - m_end > 1e-4 && g < 8; ++g) {
            m_end += kTwoPi;
            if (std::fabs(s - m_end - kTwoPi) <= 1e-4) {
                m_begin = m_end + kTwoPi;
                SetClosed(1);
            }
        }
    }
    // Polyline and boxes were made from the old values, so both must go after a change of
    // geometry.
    m_cache.Drop();
    InvalidateBoxes();
}

void GEllipse::SetStartPoint(const GPoint& P)
{
    // AngleOfPoint keeps the angle within a turn of the old start, so the
    // whole-turn loops below run a few times at most.
    m_begin = AngleOfPoint(P);
    SetClosed(0);
    if (m_deasil == 0) {
        // The end stays fixed and the start is moved by whole turns until it lies at most one turn
        // before it. With end pi and a picked angle of 1.5 pi, begin becomes -0.5 pi and the sweep
        // 1.5 pi.
        for (int g = 0; m_begin >= m_end && g < 64; ++g)
            m_begin -= kTwoPi;
        for (int g = 0; m_begin < m_end - kTwoPi && g < 64; ++g)
            m_begin += kTwoPi;
        if (std::fabs(m_end - m_begin - kTwoPi) <= 1e-4) {
            m_begin = m_end - kTwoPi;
            SetClosed(1);
        }
    } else {
        // For falling angles the start must lie above the end, again by one turn at most.
        for (int g = 0; m_end >= m_begin && g < 64; ++g)
            m_begin += kTwoPi;
        for (int g = 0; m_begin > m_end + kTwoPi && g < 64; ++g)
            m_begin -= kTwoPi;
        if (std::fabs(m_begin - m_end - kTwoPi) <= 1e-4) {
            m_begin = m_end + kTwoPi;
            SetClosed(1);
        }
    }
    m_cache.Drop();
    InvalidateBoxes();
}

void GEllipse::SetEndPoint(const GPoint& P)
{
    // An end picked on the start point means the whole ellipse. The angles alone could not tell
    // this from an empty arc, so the points are compared, within 1e-5 on each axis. P.z must also
    // be near 0.
    GPoint S;
    PointAtAngle(m_begin, S);
    if (std::fabs(S.x - P.x) <= 1e-5 && std::fabs(S.y - P.y) <= 1e-5 && std::fabs(P.z) <= 1e-5) {
        SetClosed(1);
        m_end = m_deasil == 0 ? m_begin + kTwoPi : m_begin - kTwoPi;
    } else {
        // Here the start stays fixed and the end is moved. With begin 0 and a picked angle of 0.5
        // pi, a deasil arc gets end -1.5 pi, so it runs the long way round.
        m_end = AngleOfPoint(P);
        SetClosed(0);
        if (m_deasil == 0) {
            for (int g = 0; m_begin >= m_end && g < 4; ++g)
                m_end += kTwoPi;
            for (int g = 0; m_end - kTwoPi > m_begin && g < 4; ++g)
                m_end -= kTwoPi;
            if (std::fabs(m_end - m_begin - kTwoPi) <= 1e-4) {
                m_end = m_begin + kTwoPi;
                SetClosed(1);
            }
        } else {
            for (int g = 0; m_end >= m_begin && g < 4; ++g)
                m_end -= kTwoPi;
            for (int g = 0; m_begin > m_end + kTwoPi && g < 4; ++g)
                m_end += kTwoPi;
            if (std::fabs(m_begin - m_end - kTwoPi) <= 1e-4) {
                m_end = m_begin - kTwoPi;
                SetClosed(1);
            }
        }
    }
    m_cache.Drop();
    InvalidateBoxes();
}

// Flag and angles must change together, because deasil 0 requires begin below end. The cached
// polyline has its points in the old order and is dropped; the boxes stay, since the same points
// are covered.
void GEllipse::Reverse()
{
    m_deasil = m_deasil ? 0 : 1;
    std::swap(m_begin, m_end);
    m_cache.Drop();
}

// ---------------------------------------------------------------- transforms

void GEllipse::Move(double dx, double dy, double dz)
{
    // Only positions change. The angles are relative to the centre, so the cached polyline can be
    // shifted along with it, which saves a rebuild.
    if (!Transformable())
        return;
    for (GPoint* p : {&LabelPointRef(), &m_center}) {
        p->x += dx;
        p->y += dy;
        p->z += dz;
    }
    if (m_cache.Valid())
        m_cache.Group()->Move(dx, dy, dz);
    InvalidateBoxes();
}

void GEllipse::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (GPoint* p : {&LabelPointRef(), &m_center}) {
        double x = p->x - c.x, y = p->y - c.y;
        p->x = c.x + ca * x - sa * y;
        p->y = c.y + sa * x + ca * y;
    }
    // Begin and end are measured from the ellipse's own axis, so turning that axis is enough. The
    // sum is not wrapped, so code that needs a range must reduce m_rotate itself, as GetBoundRect
    // does.
    m_rotate += angle;
    if (m_cache.Valid())
        m_cache.Group()->Rotate(c, angle);
    InvalidateBoxes();
}

void GEllipse::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    double doubled;
    // A vertical mirror line has no slope and needs its own case. Its direction is pi / 2, which
    // doubled gives pi.
    if (std::fabs(p1.x - p2.x) <= 1e-7) {
        for (GPoint* p : {&LabelPointRef(), &m_center})
            p->x = 2 * p1.x - p->x;
        doubled = kPi;
    } else {
        // Reflects about the line through p1 with slope m. With m = 1 and p1 at the origin, the
        // point (3, 1) goes to (2 / 2, 6 / 2) = (1, 3).
        const double m = (p2.y - p1.y) / (p2.x - p1.x);
        const double d = 1 + m * m;
        for (GPoint* p : {&LabelPointRef(), &m_center}) {
            double x = p->x, y = p->y;
            p->x = ((1 - m * m) * x + 2 * m * y + 2 * m * m * p1.x - 2 * m * p1.y) / d;
            p->y = (2 * m * x - (1 - m * m) * y - 2 * m * p1.x + 2 * p1.y) / d;
        }
        double at = std::atan(m);
        if (m <= 0)
            at += kPi;
        doubled = 2 * at;
    }
    // The sweep must be taken before begin is overwritten. A reflection turns the axis to doubled
    // - m_rotate and negates angles: begin 0.5 and end 2 become 2 pi - 0.5 and 2 pi - 2, so the
    // direction flips while the sweep keeps its size.
    const double sweep = m_end - m_begin;
    m_rotate = doubled - m_rotate;
    m_begin = kTwoPi - m_begin;
    m_end = m_begin - sweep;
    m_deasil = m_deasil ? 0 : 1;
    if (m_cache.Valid())
        m_cache.Group()->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

// Finds the angles again from the transformed end points. It reads the centre, radii, rotation and
// direction, so those must already hold their new values.
void GEllipse::AnglesFromEnds(const GPoint& S, const GPoint& E, bool closed)
{
    m_begin = AngleOfPoint(S);
    m_begin = EllipseGeometry::WrapDown(m_begin, kTwoPi);
    // On a closed shape both ends are the same point and cannot show whether the sweep is zero or
    // a full turn, so the flag decides.
    if (closed) {
        m_end = m_deasil == 0 ? m_begin + kTwoPi : m_begin - kTwoPi;
        return;
    }
    m_end = AngleOfPoint(E);
    if (m_deasil == 0) {
        // The end is brought to the turn that follows begin; the other branch brings it to the
        // turn before.
        m_end = EllipseGeometry::WrapUp(m_end, m_begin);
        m_end = EllipseGeometry::WrapDown(m_end, m_begin + kTwoPi);
    } else {
        m_end = EllipseGeometry::WrapDown(m_end, m_begin);
        m_end = EllipseGeometry::WrapUp(m_end, m_begin - kTwoPi);
    }
}

void GEllipse::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (std::fabs(kx) <= 1e-7 && std::fabs(ky) <= 1e-7))
        return;
    // The ends are kept as points because a shear changes radii and rotation, and the old angles
    // would then name other places on the outline.
    GPoint S, E;
    PointAtAngle(m_begin, S);
    PointAtAngle(m_end, E);
    const bool closed = IsClosed();
    // Maps the points with one 2 by 2 matrix, then takes radii and rotation from the image of the
    // ellipse. A shear along one axis has determinant 1, so the direction flag does not change.
    auto step = [&](double m00, double m01, double m10, double m11) {
        for (GPoint* p : {&LabelPointRef(), &m_center, &S, &E}) {
            double x = p->x - c.x, y = p->y - c.y;
            p->x = c.x + m00 * x + m01 * y;
            p->y = c.y + m10 * x + m11 * y;
        }
        double A, B, R;
        EllipseGeometry::ImageAxes(m_a, m_b, m_rotate, m00, m01, m10, m11, A, B, R);
        m_a = std::fmax(A, 0.01);
        m_b = std::fmax(B, 0.01);
        m_rotate = R;
        AnglesFromEnds(S, E, closed);
    };
    // The two shears run one after the other, and the second works on the result of the first, so
    // swapping them gives another shape. With kx = 0.5, a point 2 above the centre moves 1 in x.
    if (std::fabs(kx) > 1e-7)
        step(1, kx, 0, 1);
    if (std::fabs(ky) > 1e-7)
        step(1, 0, ky, 1);
    m_cache.Drop();
    InvalidateBoxes();
}

void GEllipse::Scale(const GPoint& c, double sx, double sy)
{
    // Refused only when both factors are near zero. If just one is, the shape collapses in that
    // direction and the floor below holds its radius at 0.01.
    if (!Transformable() || (std::fabs(sx) <= 1e-7 && std::fabs(sy) <= 1e-7))
        return;
    GPoint S, E;
    PointAtAngle(m_begin, S);
    PointAtAngle(m_end, E);
    for (GPoint* p : {&LabelPointRef(), &m_center, &S, &E}) {
        p->x = c.x + (p->x - c.x) * sx;
        p->y = c.y + (p->y - c.y) * sy;
    }
    // A negative factor mirrors the shape and so flips its direction; two of them cancel out as a
    // half turn. This must come before AnglesFromEnds, which reads the flag.
    if (sx < 0)
        m_deasil = m_deasil ? 0 : 1;
    if (sy < 0)
        m_deasil = m_deasil ? 0 : 1;
    const double a = m_a, b = m_b, rho = m_rotate;
    const double cr = std::cos(rho), sr = std::sin(rho);
    // With a negligible cross term the result is treated as aligned with x and y. P and Q are the
    // radii of the old ellipse along those directions. With a = 2, b = 1, no rotation, sx = 1 and
    // sy = 3, rx is 2 and ry is 3, so m_a becomes 3, m_b 2 and the rotation pi / 2.
    if (std::fabs(b * b * sx * sy * sr * cr) < 0.001) {
        const double P = a * b / std::sqrt(b * b * cr * cr + a * a * sr * sr);
        const double Q = a * b / std::sqrt(b * b * sr * sr + a * a * cr * cr);
        const double rx = std::fabs(sx) * P, ry = std::fabs(sy) * Q;
        if (rx > ry) {
            m_a = rx; m_b = ry; m_rotate = 0;
        } else {
            m_a = ry; m_b = rx; m_rotate = kPi / 2;
        }
    } else {
        double A, B, R;
        EllipseGeometry::ImageAxes(a, b, rho, sx, 0, 0, sy, A, B, R);
        m_a = A; m_b = B; m_rotate = R;
    }
    m_a = std::fmax(m_a, 0.01);
    m_b = std::fmax(m_b, 0.01);
    // The branches above may have exchanged the axes, so the angles have to be found again from
    // the mapped points.
    AnglesFromEnds(S, E, IsClosed());
    m_cache.Drop();
    InvalidateBoxes();
}

// ---------------------------------------------------------------- approximation

void GEllipse::Build() const
{
    // what Explode without a target and mask 2 builds
    if (m_cache.Valid() || !IsValid() || !Answers(ExplodeMode::Flatten) || Degenerate())
        return;
    // A null line leaves the cache empty, so a later call tries again.
    if (std::unique_ptr<GLine> line = MakeLine())
        m_cache.Set(std::move(line), Domain());
}

// The cache keeps ownership of the returned line. The pointer is good only until the shape is next
// changed in a way that drops the cache, and it is null when no polyline could be made.
GLine* GEllipse::GeneratedLine() const
{
    Build();
    return m_cache.Line();
}

void GEllipse::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    // When the shape does not answer this mode it is not flattened: the target receives a copy of
    // the ellipse itself.
    if (!Answers(mode)) {
        if (target)
            target->Adopt(std::make_unique<GEllipse>(*this), after);
        return;
    }
    if (Degenerate())
        return;
    if (m_cache.Valid()) {
        if (!target || !m_cache.Line())
            return;
        // The target gets its own copy, so changing it leaves the cache alone. Layer, process and
        // selection are set again because they may have changed since the line was built.
        auto copy = std::make_unique<GLine>(*m_cache.Line());
        copy->SetLayerId(LayerId());
        copy->SetProcess(Process());
        copy->SetSelected(IsSelected());
        target->Adopt(std::move(copy), after);
        return;
    }
    if (std::unique_ptr<GLine> line = MakeLine())
        m_cache.SetHandingOut(std::move(line), Domain(), target, after);
}

std::unique_ptr<GLine> GEllipse::MakeLine() const
{
    // The outline is relative to the centre and not yet rotated. It depends on the unit, which is
    // why SetUnit drops the cache.
    std::vector<ShapeVertex> pts = Geo().LocalOutline(Unit(), IsClosed() != 0);
    if (pts.empty())
        return nullptr;
    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetColor(Color());
    line->SetProcess(Process());
    line->SetSelected(IsSelected());
    line->SetUnit(Unit());
    line->SetDomain(Domain());
    for (const ShapeVertex& v : pts)
        line->AddPointValue(GPoint(v.x, v.y, v.z, v.strength));
    line->SetClosed(IsClosed());
    // Move first, then rotate about m_center. In the other order the line would swing around a
    // centre it has not reached yet.
    line->Move(m_center.x, m_center.y, 0);
    if (std::fabs(m_rotate) > 1e-7)
        line->Rotate(m_center, m_rotate);
    return line;
}

void GEllipse::BuildContour(GGroup* target, Position after, const void* params32)
{
    // The untyped pointer is cast to LineTypeParams without a check, so the caller must pass
    // exactly that type.
    if (!IsValid() || !target || !params32)
        return;
    GLine* l = GeneratedLine();
    if (!l || !l->GetHeadPosition())
        return;
    target->Adopt(GLine::ContourCopy(*l, *this, *static_cast<const LineTypeParams*>(params32)), after);
}

// ---------------------------------------------------------------- bounds and queries

void GEllipse::GetBoundRect(GBox& box) const
{
    if (!IsBoxValid()) {
        // A closed circle or an ellipse lying along x or y gets its box straight from the radii,
        // with no polyline. Arcs and tilted ellipses use the box of the polyline.
        if (IsClosed()) {
            double r = m_rotate;
            // An ellipse maps onto itself after half a turn, so the rotation is reduced to below
            // pi. A rotation of 1.5 pi becomes 0.5 pi, and with a = 3 and b = 1 the box reaches 1
            // sideways and 3 up and down.
            r = EllipseGeometry::WrapDown(r, kPi - 1e-300);
            while (r >= kPi) r -= kPi;
            r = EllipseGeometry::WrapUp(r, 0);
            if (r >= kPi) r -= kPi;
            bool set = false;
            GBox b;
            if (std::fabs(m_a - m_b) <= 1e-7) {
                b = GBox(GPoint(m_center.x - m_a, m_center.y - m_a), GPoint(m_center.x + m_a, m_center.y + m_a));
                set = true;
            } else if (std::fabs(r) <= 1e-7) {
                b = GBox(GPoint(m_center.x - m_a, m_center.y - m_b), GPoint(m_center.x + m_a, m_center.y + m_b));
                set = true;
            } else if (std::fabs(r - kPi / 2) <= 1e-7) {
                b = GBox(GPoint(m_center.x - m_b, m_center.y - m_a), GPoint(m_center.x + m_b, m_center.y + m_a));
                set = true;
            }
            if (set) {
                StoreBox(b);
                box = b;
                return;
            }
        }
        // Without a polyline the function returns with box unwritten, so callers should initialise
        // it.
        GLine* l = GeneratedLine();
        if (!l)
            return;
        GBox b;
        l->GetBoundRect(b);
        StoreBox(b);
    }
    box = CachedBox();
}

// On entry the bits of flags choose the tests, tried in the order centre, end points, box edge
// points, outline; the first hit wins. A hit on the outline sets flags to 1 and a miss sets it to
// 0, while the other hits leave it as it was.
int GEllipse::HitTest(const GPoint& P, double& d, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid())
        return 0;
    auto dist = [](const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    if ((flags & 2) && dist(P, m_center) <= d) {
        if (Q) *Q = m_center;
        return 1;
    }
    if (flags & 4) {
        GPoint S, E;
        PointAtAngle(m_begin, S);
        PointAtAngle(m_end, E);
        for (GPoint* p : {&S, &E})
            if (dist(P, *p) < d) {
                if (Q) *Q = GPoint(p->x, p->y, 0, kFullStrength);
                return 1;
            }
    }
    if (flags & 8) {
        // Reads the stored box without refreshing it, so GetBoundRect must have run since the last
        // change.
        const GBox& b = CachedBox();
        const GPoint mids[4] = {GPoint(m_center.x, b.min.y), GPoint(m_center.x, b.max.y),
                                GPoint(b.max.x, m_center.y), GPoint(b.min.x, m_center.y)};
        for (const GPoint& m : mids)
            if (dist(P, m) < d) {
                if (Q) { Q->x = m.x; Q->y = m.y; }
                return 1;
            }
    }
    if (flags & 1) {
        double al = AngleOfPoint(P);
        bool miss = m_deasil == 0 ? al > m_end : al < m_end;
        if (!miss) {
            // The point is turned into the frame of the axes. The vector runs from the point to
            // the centre, but its sign vanishes in the squares.
            double vx = m_center.x - P.x, vy = m_center.y - P.y;
            double c = std::cos(-m_rotate), s = std::sin(-m_rotate);
            double x = c * vx - s * vy, y = s * vx + c * vy;
            // A hit lies between the ellipse grown by d and the one shrunk by d. With a = 10, b =
            // 5, d = 1 and a point 10.5 along the long axis, outer is 110.25 / 121 = 0.91 and
            // inner 110.25 / 81 = 1.36, so it hits. Q is not written in this case.
            double outer = x * x / ((m_a + d) * (m_a + d)) + y * y / ((m_b + d) * (m_b + d));
            double inner = x * x / ((m_a - d) * (m_a - d)) + y * y / ((m_b - d) * (m_b - d));
            if (outer <= 1 && inner >= 1) {
                flags = 1;
                return 1;
            }
        }
    }
    flags = 0;
    return 0;
}

void GEllipse::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (m_cache.Valid())
        m_cache.Group()->SetDomain(domain);
}

void GEllipse::SetUnit(double unit)
{
    StoreUnit(unit);
    m_cache.Drop();
}

// Colour does not affect the vertices, so the cached line is updated in place; the same goes for
// the layer.
void GEllipse::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_cache.Line())
        m_cache.Line()->SetColor(color);
}

void GEllipse::SetLayerId(uint32_t id)
{
    StoreLayerId(id);
    if (m_cache.Line())
        m_cache.Line()->SetLayerId(id);
}

void GEllipse::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // Mode 2 replaces the caller's mode unless the path option is on. With no polyline, start and
    // end are left as they were.
    GLine* l = GeneratedLine();
    if (l)
        l->GetEndPoints(EnablePathOpt() ? mode : 2, ref, start, end);
}

// Gives the first and last polyline vertices and returns 1, or returns 0 with both outputs
// untouched.
uint32_t GEllipse::GetEndPoints(GPoint& start, GPoint& end) const
{
    GLine* l = GeneratedLine();
    if (!l || !l->GetLastPoint())
        return 0;
    start = **l->GetHeadPosition();
    end = **l->GetLastPoint();
    return 1;
}

void GEllipse::OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end,
                          double& outAngle, int)
{
    // Works on the cached polyline only; the angles and direction of the ellipse stay as they are.
    // The last parameter is ignored and 1 is passed on.
    GLine* l = GeneratedLine();
    if (l)
        l->OrientFrom(EnablePathOpt() ? mode : 2, pt, angle, start, end, outAngle, 1);
}

void GEllipse::SetStartNear(const GPoint& pt) { SetStartNear(pt, 0, pt); }

void GEllipse::SetStartNear(const GPoint& P, int orient, const GPoint& R)
{
    if (IsClosed()) {
        if (orient) {
            // Compares the directions from R to P and from R to the centre. With R at the origin,
            // P at (1, 1) and the centre at (1, 0), a1 is pi / 4 and a2 is 0, so want is 1. The
            // second half of the condition covers angles of opposite sign, where atan2 may jump at
            // pi.
            double a1 = std::atan2(P.y - R.y, P.x - R.x);
            double a2 = std::atan2(m_center.y - R.y, m_center.x - R.x);
            uint32_t want = ((a1 * a2 >= 0 && a1 > a2) ||
                             (a1 * a2 < 0 && ((a2 > a1 && a2 > kPi / 2) || (a1 > a2 && a1 < kPi / 2))))
                                ? 1
                                : 0;
            if (m_deasil != want)
                Reverse();
        }
        SetStartPoint(P);
        // SetStartPoint keeps the old end and may leave the shape open. A closed ellipse must stay
        // closed, so the end is set one full turn from the new start.
        m_end = m_deasil == 0 ? m_begin + kTwoPi : m_begin - kTwoPi;
        SetClosed(1);
        return;
    }
    // An open arc can start only at one of its two ends, so it is reversed when P is nearer to the
    // present end.
    GPoint S, E;
    PointAtAngle(m_begin, S);
    PointAtAngle(m_end, E);
    if (std::hypot(P.x - S.x, P.y - S.y) > std::hypot(P.x - E.x, P.y - E.y))
        Reverse();
}

bool GEllipse::Contains(const GPoint& pt) const { return IsValid() && ShapeCache::Contains(GeneratedLine(), pt); }

void GEllipse::GetMarkPoint(GPoint& pt) const { ShapeCache::MarkPoint(GeneratedLine(), pt); }

int GEllipse::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    return ShapeCache::Intersects(GeneratedLine(), other, useOffset, offset, crossing);
}

GGroup* GEllipse::GetGeometry() const
{
    Build();
    return m_cache.Group();
}

// ---------------------------------------------------------------- drawing

uint32_t GEllipse::DrawAxisAligned(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    using namespace drawfilter::platform;
    // A result of 0 asks the caller to draw the polyline instead; 1 means nothing is left to do,
    // which includes a shape outside the view.
    if (!IsClosed() || !dc)
        return 0;
    GBox box;
    GetBoundRect(box);
    shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return 1;
    // fmod keeps the sign of its first argument, so -pi / 2 needs pi added to become pi / 2.
    // Values just below pi count as unrotated in the test that follows.
    double r = std::fmod(m_rotate, kPi);
    if (r < 0) r += kPi;
    double hw, hh;
    if (std::fabs(r) <= 1e-7 || std::fabs(r - kPi) <= 1e-7) { hw = m_a; hh = m_b; }
    else if (std::fabs(r - kPi / 2) <= 1e-7) { hw = m_b; hh = m_a; }
    else return 0;
    Pen pen{PenStyle::Solid, 1, Color()};
    Pen oldPen = dc->selectPen(pen);
    Brush oldBrush = dc->selectBrush(Brush{true, 0});
    const double k = view.k;
    // The origin is in pixels, so it is subtracted after scaling. With k = 1, ox = 0, centre 10
    // and hw = 2, left is 8 and right is 13. The y values are taken from h because drawing y
    // points up and screen y down.
    int32_t left = shapedev::Trunc((m_center.x - hw) * k - ox + 0.5);
    int32_t right = shapedev::Trunc((m_center.x + hw) * k - ox + 0.5) + 1;
    int32_t top = h - shapedev::Trunc((m_center.y + hh) * k - oy + 0.5);
    int32_t bottom = h - shapedev::Trunc((m_center.y - hh) * k - oy + 0.5) + 1;
    dc->ellipse(left, top, right, bottom);
    dc->selectPen(oldPen);
    dc->selectBrush(oldBrush);
    return 1;
}

void GEllipse::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid() || !dc)
        return;
    bool drawn = false;
    if (IsClosed() && DrawAxisAligned(scale, dc, ox, oy, w, h) == 1) {
        drawn = true;
        uint32_t laserWay = 0;
        double spacing = 0, offset = 0;
        if (ShapeDomain::MultiHead(Domain(), LayerId(), laserWay, spacing, offset)) {
            const double k = scale / 1000.0;
            // Each set bit among the lowest four draws the ellipse once more. Raising ox moves it
            // left: with spacing 50 and k = 1, bit 2 draws it 100 pixels to the left.
            for (int head = 0; head < 4; ++head)
                if (laserWay & (1u << head))
                    DrawAxisAligned(scale, dc, ox + head * spacing * k, oy - 1.1 * offset * k, w, h);
        }
    }
    // Reached for arcs and tilted ellipses, which DrawAxisAligned does not handle.
    if (!drawn) {
        Build();
        if (m_cache.Line())
            m_cache.Line()->DrawPreview(scale, dc, ox, oy, w, h);
    }
    DrawSizeLabel(scale, dc, ox, oy, w, h);
}

void GEllipse::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                    int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t)
{
    // Takes the polyline even for aligned ellipses, and passes 0 as the fill argument whatever the
    // caller gave.
    Build();
    if (m_cache.Line())
        m_cache.Line()->Draw(scale, mapDc, dc, memDc, origin, p1, p2, p3, p4, 0);
}

void GEllipse::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                           uint32_t background, const double*)
{
    using namespace drawfilter::platform;
    // The owner is required because its selection count is read further down.
    if (!IsValid() || mode == 0 || !dc || !Owner())
        return;
    GBox box;
    GetBoundRect(box);
    shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    Pen old = dc->selectPen(Pen{PenStyle::Solid, 0, shapedev::Inverse(background)});
    GPoint S, E;
    PointAtAngle(m_begin, S);
    PointAtAngle(m_end, E);
    int32_t X = view.X(S.x), Y = view.Y(S.y);
    dc->rectangle(X - 2, Y - 2, X + 2, Y + 2);
    // The end gets its own handle only while fewer than two shapes are selected and mode is not 1;
    // the start is marked in either case.
    if (mode != 1 && Owner()->SelectedCount() < 2) {
        X = view.X(E.x);
        Y = view.Y(E.y);
        dc->rectangle(X - 2, Y - 2, X + 2, Y + 2);
    }
    dc->selectPen(old);
}

void GEllipse::DrawSizeLabel(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    // The check comes first so that no polyline is built for a label that is switched off.
    if (!SizeLabelSwitch() || !dc)
        return;
    SizeLabel::DrawAlongLine(dc, scale, ox, oy, w, h, *this, GeneratedLine(), m_labelLength, m_labelArea);
}
