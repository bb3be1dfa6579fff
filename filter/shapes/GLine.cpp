/*
 * Implements a polyline shape: reading and writing its record, copying, transforming and setting
 * its parameters. The points are held in one of two forms, a packed array or a list of separate
 * points, and methods that touch them branch on IsPacked(). The two forms are never mixed within a
 * line. A pattern derived from the line is cached beside the points, so changes to geometry, line
 * type or leads finish by dropping it along with the cached boxes.
 */
#include "GLine.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>
#include <cstring>

#include "filter/core/GGroup.h"
#include "PolylineGeometry.h"
#include "ShapeRecordIO.h"
#include "FlatLineRecord.h"
#include "FlatLeadFields.h"

namespace {
using Rec = FlatLineRecord;
// Points begin right at kFlatBaseSize while the head fields are found by offsetof(Rec, ...), so
// the two sizes must agree or the first point would overlap the head or leave a gap.
static_assert(GLine::kFlatBaseSize == sizeof(Rec), "line head size");
} // namespace

using namespace shaperec;

namespace {
// An absolute tolerance; Mirror uses it to recognise a vertical axis.
bool Approx(double a, double b) { return std::fabs(a - b) <= 1e-5; }
} // namespace

GLine::GLine()
{
    StoreType(GT_LINE);
    StoreExplodeMask(kExplodeMask);
    SetCombinationFlagBase(1);
    StoreMovable(1);
    StoreClosed(0);
    InitLeadParams(&m_lead);
}

GLine::GLine(const GLine& other) : GGraph()
{
    StoreType(GT_LINE);
    InitLeadParams(&m_lead);
    CopyFrom(other);
}

GLine::GLine(const uint8_t* r, uint32_t pointCount) : GGraph(r)
{
    m_workMethod = LineWorkMethod(U32(r, offsetof(Rec, work_method)));
    m_lineType = LineTypeCode(U32(r, offsetof(Rec, line_type)));
    m_blankLength = F64(r, offsetof(Rec, blank_length));
    m_segmentLength = F64(r, offsetof(Rec, segment_length));
    m_drillTime = U32(r, offsetof(Rec, drill_time));
    m_smoothDash = U32(r, offsetof(Rec, Smooth_Dash));
    m_fitError = F64(r, offsetof(Rec, FitError));
    m_fitLenError = F64(r, offsetof(Rec, FitLenError));
    m_setSelfCorner = U32(r, offsetof(Rec, SetSelfCorner));
    InitLeadParams(&m_lead);
    ReadLeads<Rec>(r, m_lead);
    m_reserved1 = U32(r, offsetof(Rec, reserved1));
    m_reserved2 = U32(r, offsetof(Rec, reserved2));
    m_customizeFlag = U32(r, offsetof(Rec, CustomizeFlag));
    // All points are checked before any is stored, because one point that does not fit the packed
    // form sends the whole line to the list form.
    bool plain = true;
    for (uint32_t i = 0; i < pointCount && plain; ++i)
        plain = SPackedPoints::Fits(Point(r, kFlatBaseSize + 32 * i));
    if (plain) {
        m_packed.Reserve(pointCount);
        for (uint32_t i = 0; i < pointCount; ++i)
            m_packed.Append(Point(r, kFlatBaseSize + 32 * i));
    } else {
        for (uint32_t i = 0; i < pointCount; ++i)
            Nodes().list.AddTail(NewPoint(Point(r, kFlatBaseSize + 32 * i)));
    }
    // Values above ColumnsOneWay are replaced by Path, so a number read from a record does not
    // remain as an out of range work method.
    if (m_workMethod > LineWorkMethod::ColumnsOneWay)
        m_workMethod = LineWorkMethod::Path;
    m_cornerKP = 3;
    InvalidateBox();
    if (!ShowTextFlag())
        StoreLabelPoint(LabelPointRef(), 0);
}

GLine* GLine::FromFlat(const uint8_t* record, uint32_t size, int /*depth*/)
{
    if (!record || size < kFlatBaseSize)
        return nullptr;
    // The point count must fit the record before a single point is read.
    const uint64_t n = U32(record, offsetof(Rec, point_count));
    // Compared in 64 bits, because 32 n can exceed 32 bits: for n = 2^27 it is 2^32, which would
    // wrap to 0 and let a record without points match.
    if (uint64_t(kFlatBaseSize) + 32 * n != uint64_t(size))
        return nullptr;
    return new GLine(record, uint32_t(n));
}

GLine::~GLine()
{
    RemoveAllPoints();
    ClearHandles();
}

void GLine::CopyFrom(const GLine& other)
{
    if (this == &other)
        return;
    RemoveAllPoints();
    // The copy keeps its own place; its state flags start over.
    CopyBaseInPlace(other);
    // Set again after the base copy, since the state flags start over there and this one has to
    // survive copying.
    SetEnablePathOpt(other.EnablePathOpt());
    m_workMethod = other.m_workMethod;
    m_lineType = other.m_lineType;
    m_blankLength = other.m_blankLength;
    m_segmentLength = other.m_segmentLength;
    m_drillTime = other.m_drillTime;
    m_smoothDash = other.m_smoothDash;
    m_cornerKP = other.m_cornerKP;
    m_fitError = other.m_fitError;
    m_fitLenError = other.m_fitLenError;
    m_setSelfCorner = other.m_setSelfCorner;
    m_lead = other.m_lead;
    m_reserved1 = other.m_reserved1;
    m_reserved2 = other.m_reserved2;
    m_customizeFlag = other.m_customizeFlag;
    // The copy takes the same form as its source. In the list form each point is created anew, so
    // the lines share none. The pattern is not copied.
    if (other.IsPacked()) {
        m_packed = other.m_packed;
    } else {
        Nodes().list.Reserve(other.ListView().GetCount());
        Nodes().store.Reserve(other.ListView().GetCount());
        for (PointPos p = other.ListView().GetHeadPosition(); p; p = other.ListView().GetNext(p))
            Nodes().list.AddTail(NewPoint(**p));
    }
    DropPattern();
}

GGraph* GLine::Clone() const { return new GLine(*this); }

uint32_t GLine::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Follows the same contract as GGPath::WriteFlat: 0 for a line that cannot be written,
    // otherwise the size, with nothing written if the buffer is null or too small.
    const uint64_t size64 = uint64_t(kFlatBaseSize) + 32ull * GetPointCount();
    if (flatsize::Exceeds(size64))
        return 0;
    const uint32_t size = uint32_t(size64);
    if (!buffer || capacity < size)
        return size;
    WriteFlatCommon(buffer, size);
    uint8_t* r = buffer;
    PutU32(r, offsetof(Rec, work_method), uint32_t(m_workMethod));
    PutU32(r, offsetof(Rec, line_type), uint32_t(m_lineType));
    PutF64(r, offsetof(Rec, blank_length), m_blankLength);
    PutF64(r, offsetof(Rec, segment_length), m_segmentLength);
    PutU32(r, offsetof(Rec, drill_time), m_drillTime);
    PutU32(r, offsetof(Rec, Smooth_Dash), m_smoothDash);
    PutU32(r, offsetof(Rec, CornerKP), m_cornerKP);
    PutF64(r, offsetof(Rec, FitError), m_fitError);
    PutF64(r, offsetof(Rec, FitLenError), m_fitLenError);
    PutU32(r, offsetof(Rec, SetSelfCorner), m_setSelfCorner);
    WriteLeads<Rec>(r, m_lead);
    PutU32(r, offsetof(Rec, point_count), GetPointCount());
    PutU32(r, offsetof(Rec, reserved1), m_reserved1);
    PutU32(r, offsetof(Rec, reserved2), m_reserved2);
    PutU32(r, offsetof(Rec, CustomizeFlag), m_customizeFlag);
    uint32_t off = kFlatBaseSize;
    // Both forms produce the same 32 bytes per point, so the record does not say which was in use;
    // reading it back decides afresh.
    if (IsPacked()) {
        for (uint32_t i = 0; i < m_packed.Count(); ++i, off += 32)
            PutPoint(r, off, m_packed.At(i));
    } else {
        for (PointPos p = ListView().GetHeadPosition(); p; p = ListView().GetNext(p), off += 32)
            PutPoint(r, off, **p);
    }
    return size;
}

// ---------------------------------------------------------------- transforms

template <typename F>
void GLine::ForEachPoint(F f)
{
    // The label point passes through the same function as the points, so the text stays in place
    // relative to the line. It is visited once per call, even when the line has no points.
    f(LabelPointRef());
    if (IsPacked()) {
        // Transforms change x and y only; Move unpacks first where z would change.
        double* xy = m_packed.Data();
        // Coordinates alternate, with point i at 2i and 2i + 1. Only x and y are written back, so
        // a change that f makes to z or strength is lost in this form.
        for (uint32_t i = 0; i < m_packed.Count(); ++i) {
            GPoint p(xy[2 * i], xy[2 * i + 1]);
            f(p);
            xy[2 * i] = p.x;
            xy[2 * i + 1] = p.y;
        }
        return;
    }
    for (PointPos p = ListView().GetHeadPosition(); p; p = ListView().GetNext(p))
        f(**p);
}

void GLine::AfterTransform()
{
    InvalidateBoxes();
    DropPattern();
}

void GLine::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    // Packed points have z 0, so 0.0 + dz is the z they would have after the move. The sum also
    // turns a dz of -0.0 into plain 0.0, which spares a needless unpacking.
    if (IsPacked() && !SPackedPoints::IsPlainZ(0.0 + dz))
        Unpack();
    ForEachPoint([&](GPoint& p) { p.x += dx; p.y += dy; p.z += dz; });
    AfterTransform();
}

void GLine::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    ForEachPoint([&](GPoint& p) {
        // The old offsets are saved first because the new y still needs the old x. Turning (10, 0)
        // by 90 degrees about the origin gives (0, 10).
        double x = p.x - c.x, y = p.y - c.y;
        p.x = c.x + ca * x - sa * y;
        p.y = c.y + sa * x + ca * y;
    });
    AfterTransform();
}

void GLine::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (std::fabs(kx) <= 1e-5 && std::fabs(ky) <= 1e-5))
        return;
    // The two shears run one after the other, so the second sees the x left by the first. With
    // both factors 0.5 about the origin, (0, 10) becomes (5, 10) and then (5, 12.5); swapping the
    // passes would give (5, 10).
    if (std::fabs(kx) > 1e-5)
        ForEachPoint([&](GPoint& p) { p.x += (p.y - c.y) * kx; });
    if (std::fabs(ky) > 1e-5)
        ForEachPoint([&](GPoint& p) { p.y += (p.x - c.x) * ky; });
    AfterTransform();
}

void GLine::Scale(const GPoint& c, double sx, double sy)
{
    if (!Transformable() || (std::fabs(sx) <= 1e-5 && std::fabs(sy) <= 1e-5))
        return;
    // Distances from c are multiplied, so c itself stays put: with c.x = 10 and sx = 2, an x of 30
    // becomes 50.
    ForEachPoint([&](GPoint& p) {
        p.x = c.x + (p.x - c.x) * sx;
        p.y = c.y + (p.y - c.y) * sy;
    });
    AfterTransform();
}

void GLine::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two equal points define no axis, so the line is left unchanged.
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    // A vertical axis has no finite slope and needs its own branch: with the axis at x = 5, an x
    // of 2 becomes 8.
    if (Approx(p1.x, p2.x)) {
        ForEachPoint([&](GPoint& p) { p.x = 2 * p1.x - p.x; });
    } else {
        // Reflects in the line through p1 with slope m. For an axis through (0, 0) and (1, 1), m
        // is 1 and d is 2, so (3, 1) becomes (1, 3).
        const double m = (p2.y - p1.y) / (p2.x - p1.x);
        const double d = 1 + m * m;
        ForEachPoint([&](GPoint& p) {
            double x = p.x, y = p.y;
            p.x = ((1 - m * m) * x + 2 * m * y + 2 * m * m * p1.x - 2 * m * p1.y) / d;
            p.y = (2 * m * x - (1 - m * m) * y - 2 * m * p1.x + 2 * p1.y) / d;
        });
    }
    AfterTransform();
    UpdateShowText();
}

// ---------------------------------------------------------------- plain setters

void GLine::SetDomain(GDomain* domain) { StoreDomain(domain); }
// Stored points do not depend on the unit, so unlike GGPath::SetUnit this drops nothing.
void GLine::SetUnit(double unit) { StoreUnit(unit); }
void GLine::SetColor(uint32_t color) { StoreColor(color); }
void GLine::SetLayerId(uint32_t id) { StoreLayerId(id); }

void GLine::SetLineType(const LineTypeParams& p)
{
    m_blankLength = p.blank_length;
    m_segmentLength = p.segment_length;
    m_drillTime = p.drill_time;
    m_lineType = LineTypeCode(p.line_type);
    m_smoothDash = p.Smooth_Dash;
    // A solid line whose ends coincide becomes closed here. The flag is only ever set in this
    // method; choosing another type does not open the line again.
    if (m_lineType == LineTypeCode::Solid) {
        StoreExplodeMask(ExplodeMask() | 8);
        SetCombinationFlagBase(1);
        GPoint head, tail;
        if (!IsClosed() && GetHeadPoint(head) && GetTailPoint(tail) && PointsEqual(head, tail))
            SetClosed(1);
    }
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
    DropPattern();
}

void GLine::GetLineType(LineTypeParams& p) const
{
    std::memset(&p, 0, sizeof(p));
    p.line_type = uint32_t(m_lineType);
    p.blank_length = m_blankLength;
    p.segment_length = m_segmentLength;
    p.drill_time = m_drillTime;
    p.Smooth_Dash = m_smoothDash;
}

void GLine::SetLeadParams(const LeadParams& p)
{
    // With auto_angle set, both angles are stored as 0, so GetLeadParams returns zeros rather than
    // the angles passed in.
    m_lead = p;
    if (m_lead.auto_angle) {
        m_lead.head_lead_angle = 0.0;
        m_lead.tail_lead_angle = 0.0;
    }
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
    DropPattern();
}

void GLine::GetLeadParams(LeadParams& p) const { p = m_lead; }

// Clamped to 1 through 5: 0 becomes 1 and 9 becomes 5.
void GLine::SetCornerKP(uint32_t v) { m_cornerKP = v < 1 ? 1 : (v > 5 ? 5 : v); }

void GLine::SetFitParams(double fitError, double fitLenError, uint32_t selfCorner)
{
    m_fitError = fitError;
    m_fitLenError = fitLenError;
    m_setSelfCorner = selfCorner;
}

std::vector<ShapeVertex> GLine::Vertices() const
{
    std::vector<ShapeVertex> v;
    v.reserve(GetPointCount());
    // Returns copies in line order, the same for either form; packed points report z as 0.
    if (IsPacked()) {
        for (uint32_t i = 0; i < m_packed.Count(); ++i)
            v.emplace_back(m_packed.X(i), m_packed.Y(i), 0.0, m_packed.Strength(i));
        return v;
    }
    for (PointPos p = ListView().GetHeadPosition(); p; p = ListView().GetNext(p))
        v.emplace_back((*p)->x, (*p)->y, (*p)->z, (*p)->strength);
    return v;
}

std::vector<ShapeVertex> GLine::PatternPoints() const
{
    // Reports only the pattern already held and does not build one, so the result is empty after
    // DropPattern.
    std::vector<ShapeVertex> v;
    if (!m_nodes)
        return v;
    for (PointPos p = m_nodes->pattern.GetHeadPosition(); p; p = m_nodes->pattern.GetNext(p))
        v.emplace_back((*p)->x, (*p)->y, (*p)->z, (*p)->strength);
    return v;
}

void GLine::DropPattern()
{
    // The flag is cleared even when there is no node storage. In that case there are no pattern
    // points to delete, and the method returns without touching the handles.
    m_patternValid = 0;
    if (!m_nodes)
        return;
    m_nodes->pattern.DeleteAll();
    // Remembered handles may name pattern points.
    ClearHandles();
}
