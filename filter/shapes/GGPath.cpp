/*
 * Keeps a path as a list of typed elements and turns it on demand into one polyline, a GLine, with
 * the lead points joined on. The elements, lead settings and unit are the source; the outline and
 * the two lead lists are derived from them and kept until something drops them. End point and
 * orientation queries go through Outline(), whose line comes from MakeOutline and AppendOutline.
 * Code that edits the source must therefore call DropOutline, while Move and Rotate carry the
 * cached outline along. FromFlat and WriteFlat translate between this state and a record with 64
 * bytes per element.
 */
#include "GGPath.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>

#include "filter/core/GGroup.h"
#include "filter/platform/DrawContext.h"
#include "GLine.h"
#include "ShapeDevice.h"
#include "ShapeRecordIO.h"
#include "ShapeTransform.h"
#include "FlatGGPathRecord.h"
#include "FlatLeadFields.h"
#include "PathElement.h"
#include "filter/platform/FilterAngles.h"

namespace {
using Rec = FlatGGPathRecord;
// The base size includes a trailer that follows the elements, not the head. Element i starts at
// sizeof(Rec) + 64 i, so with n elements the trailer begins at sizeof(Rec) + 64 n.
static_assert(GGPath::kFlatBaseSize == sizeof(Rec) + kFlatGGPathTrailer, "path head size");
} // namespace

using namespace shaperec;
using namespace drawfilter::platform;

namespace {
// Elements store x and y alone, so points made from them get z 0 and full strength.
GPoint StartOf(const PathElement& e) { return GPoint(e.start_x, e.start_y, 0, kFullStrength); }
GPoint EndOf(const PathElement& e) { return GPoint(e.end_x, e.end_y, 0, kFullStrength); }
GPoint OnCircle(const PathElement& e, double a)
{
    return GPoint(e.center_x + e.radius * std::cos(a), e.center_y + e.radius * std::sin(a), 0, kFullStrength);
}

LeadParams DefaultLead()
{
    LeadParams p;
    InitLeadParams(&p);
    return p;
}
} // namespace

GGPath::GGPath() : m_lead(DefaultLead())
{
    StoreType(GT_GPATH);
    StoreExplodeMask(0xFA);
    StoreClosed(1);
    StoreMovable(1);
}

// The default constructor runs first, so the type, explode mask and lead defaults are in place
// before CopyFrom fills the path.
GGPath::GGPath(const GGPath& other) : GGPath() { CopyFrom(other); }

// Checks nothing itself: FromFlat must have matched count to the record size, because each pass
// reads one whole element from the record.
GGPath::GGPath(const uint8_t* r, uint32_t count) : GOutlineShape(r), m_lead(DefaultLead())
{
    ReadLeads<Rec>(r, m_lead);
    m_center = Point(r, offsetof(Rec, center));
    for (uint32_t i = 0; i < count; ++i) {
        // The bytes are copied straight over the element, so the memory layout of PathElement is
        // also the record layout. Moving or adding a field there changes how stored records are
        // read.
        auto e = std::make_unique<PathElement>();
        std::memcpy(e.get(), r + sizeof(Rec) + sizeof(PathElement) * i, sizeof *e);
        m_elements.Adopt(std::move(e));
    }
    // The closed flag stays as written, so that a path reads back as it was written.
    InvalidateBox();
}

GGPath* GGPath::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size < kFlatBaseSize)
        return nullptr;
    // The count must agree with the size exactly. A record of 2760 bytes leaves 192 after the base
    // size, which is 3 elements, so any other count is refused. Dividing the size, rather than
    // multiplying the count, keeps a huge count from wrapping in 32 bits.
    const uint32_t n = U32(record, offsetof(Rec, element_count));
    // The element count is checked against the size before any element is read.
    if ((size - kFlatBaseSize) % 64 != 0 || n != (size - kFlatBaseSize) / 64)
        return nullptr;
    return new GGPath(record, n);
}

GGPath::~GGPath() = default;

// Makes a deep copy: each element is duplicated, so the two paths share no pointers. The self test
// has to come first, since DeleteAll would otherwise destroy the source. The lead lists belong to
// the old outline and go with it; the copy builds its own when asked.
void GGPath::CopyFrom(const GGPath& o)
{
    if (this == &o)
        return;
    m_elements.DeleteAll();
    CopyBaseInPlace(o);
    m_center = o.m_center;
    m_lead = o.m_lead;
    for (ElementPos p = o.m_elements.GetHeadPosition(); p; p = o.m_elements.GetNext(p)) {
        auto e = std::make_unique<PathElement>();
        e->CopyFrom(**p);
        m_elements.Adopt(std::move(e));
    }
    m_leadIn.reset();
    m_leadOut.reset();
    DropOutline();
}

GGraph* GGPath::Clone() const { return new GGPath(*this); }

// Returns 0 when the path cannot be written, otherwise the size needed. With a null or short
// buffer nothing is written, so a caller can ask for the size first and must compare the result
// with its capacity.
uint32_t GGPath::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Summed in 64 bits so that a very large element count reaches the limit test without
    // wrapping.
    const uint64_t size64 = kFlatBaseSize + 64ull * m_elements.GetCount();
    if (flatsize::Exceeds(size64))
        return 0;
    const uint32_t size = uint32_t(size64);
    if (!buffer || capacity < size)
        return size;
    WriteFlatCommon(buffer, size);
    WriteLeads<Rec>(buffer, m_lead);
    PutPoint(buffer, offsetof(Rec, center), m_center);
    PutU32(buffer, offsetof(Rec, element_count), m_elements.GetCount());
    uint32_t off = sizeof(Rec);
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p), off += 64) {
        const PathElement& e = **p;
        buffer[off] = e.direction;
        PutU32(buffer, off + offsetof(PathElement, type), e.type);
        // These seven values go out as consecutive doubles from start_x on, so their order here
        // must match the field order in PathElement, which the reading constructor copies as a
        // block.
        const double v[7] = {e.start_x, e.start_y, e.end_x, e.end_y, e.center_x, e.center_y, e.radius};
        for (int i = 0; i < 7; ++i)
            PutF64(buffer, off + offsetof(PathElement, start_x) + 8 * i, v[i]);
    }
    return size;
}

// ---------------------------------------------------------------- elements

std::vector<PathElement> GGPath::ElementValues() const
{
    std::vector<PathElement> v;
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p))
        v.push_back(**p);
    return v;
}

// Adding, inserting and removing elements all come through here, because the cached outline was
// made from the earlier list.
void GGPath::ElementsChanged()
{
    StoreLabelPoint(LabelPointRef(), 0);
    DropOutline();
}

GGPath::ElementPos GGPath::AddElement(PathElement* e)
{
    if (!e)
        return nullptr;
    ElementPos pos = m_elements.AddTail(e);
    ElementsChanged();
    return pos;
}

GGPath::ElementPos GGPath::InsertElementBefore(ElementPos at, PathElement* e)
{
    if (!e)
        return nullptr;
    ElementsChanged();
    return m_elements.InsertBefore(at, e);
}

// A null position appends at the tail; a null element is refused and leaves the path as it was.
GGPath::ElementPos GGPath::InsertElementAfter(ElementPos at, PathElement* e)
{
    if (!e)
        return nullptr;
    ElementsChanged();
    return at ? m_elements.InsertAfter(at, e) : m_elements.AddTail(e);
}

// Returns the position after the removed one. With free false the element is not deleted and
// passes to the caller, who must read its pointer from the position before this call, as only a
// position comes back.
GGPath::ElementPos GGPath::RemoveElement(ElementPos pos, bool free)
{
    if (!pos || !*pos)
        return nullptr;
    ElementPos next = free ? m_elements.DeleteAt(pos) : m_elements.RemoveAt(pos);
    ElementsChanged();
    return next;
}

void GGPath::SetLeadParams(const LeadParams& p)
{
    m_lead = p;
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
    DropOutline();
}

// The lead lists are filled as a side effect of making the outline, hence the call whose result is
// ignored. The path keeps ownership of the list. The result can be null even with a good outline,
// since MakeOutline creates the lists only when a lead is switched on and the line has more than
// one point.
SPointList* GGPath::LeadInPoints()
{
    Outline();
    return m_cache.Valid() ? m_leadIn.get() : nullptr;
}

SPointList* GGPath::LeadOutPoints()
{
    Outline();
    return m_cache.Valid() ? m_leadOut.get() : nullptr;
}

// Measures only when a line is already cached; it does not build one.
void GGPath::UpdateLength()
{
    if (m_cache.Line())
        MeasureLabelLength();
}

// ---------------------------------------------------------------- outline

double GGPath::ArcStep(double unit, double radius, double sweep)
{
    // The angle is chosen so that a chord is about one unit long. With unit 40 and radius 1000,
    // asin(0.04) is 0.04 radians, or 2.3 degrees. A radius no larger than the unit has no useful
    // arcsine, so it gets 10 degrees.
    double step = radius <= unit ? 0.17453292519943295 : std::asin(unit / radius);
    // One degree is the floor, which caps a full turn at about 360 chords. The negated test also
    // catches a step that is not a number.
    if (!(step >= kPi / 180))
        step = kPi / 180;
    // A sweep of three steps or fewer is cut into five parts, so short arcs still look curved.
    // With a 2.3 degree step, a 5 degree sweep gives 2.2 steps and is therefore walked in steps of
    // 1 degree.
    if (std::fabs(sweep / step) <= 3)
        step = std::fabs(sweep / 5);
    // A sweep of nothing (or not a number) gives one step that ends the walk.
    if (!(step > 0))
        step = kTwoPi;
    return step;
}

void GGPath::AppendOutline(GLine& line) const
{
    bool first = true;
    auto arc = [&](const PathElement& e, double sweep) {
        const double a0 = std::atan2(e.start_y - e.center_y, e.start_x - e.center_x), a1 = a0 + sweep;
        const GPoint P0 = OnCircle(e, a0);
        // The stored start may lie slightly off the circle. If it is more than 1e-5 away in x or
        // y, it is added as a point of its own ahead of the point on the circle.
        if (std::fabs(P0.x - e.start_x) > 1e-5 || std::fabs(P0.y - e.start_y) > 1e-5)
            line.AddPointValue(StartOf(e));
        line.AddPointValue(P0);
        GPoint last = P0;
        const double step = ArcStep(Unit(), e.radius, sweep);
        if (sweep < 0) {
            for (double a = a0 - step; a > a1; a -= step)
                line.AddPointValue(last = OnCircle(e, a));
        } else {
            for (double a = a0 + step; a < a1; a += step)
                line.AddPointValue(last = OnCircle(e, a));
        }
        // The walk stops short of the final angle, and the stored end point closes the arc
        // exactly. The test against the last point avoids a near duplicate when rounding lets the
        // walk reach the end. A full circle ends where it started.
        const GPoint end = e.IsFullCircle() ? StartOf(e) : EndOf(e);
        if (std::fabs(end.x - last.x) > 1e-5 || std::fabs(end.y - last.y) > 1e-5)
            line.AddPointValue(end);
    };
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p), first = false) {
        const PathElement& e = **p;
        if (e.IsArc()) {
            // An arc shorter than 20 contributes its end point and no chords of its own.
            if (e.Length() >= 20.0)
                arc(e, e.Sweep());
            else
                line.AddPointValue(EndOf(e));
        } else if (e.IsFullCircle()) {
            // A nonzero direction means a positive sweep, with the angle growing from the start
            // point; zero means a negative one.
            arc(e, e.direction ? kTwoPi : -kTwoPi);
        } else {
            // Only the first segment adds its start. Later ones rely on the previous element
            // having ended there, so elements must be kept joined end to end.
            if (first)
                line.AddPointValue(StartOf(e));
            line.AddPointValue(EndOf(e));
        }
    }
}

std::unique_ptr<GLine> GGPath::MakeOutline() const
{
    std::unique_ptr<GLine> line = NewOutlineLine();
    line->SetDomain(Domain());
    AppendOutline(*line);
    if ((m_lead.head_lead || m_lead.tail_lead) && line->GetPointCount() > 1) {
        if (!m_leadIn)
            m_leadIn = std::make_unique<SPointList>();
        if (!m_leadOut)
            m_leadOut = std::make_unique<SPointList>();
        m_leadIn->RemoveAll();
        m_leadOut->RemoveAll();
        // The line needs the lead settings before it can build the lead paths. Both paths are
        // built from the bare outline, before either one is joined on.
        line->SetLeadParams(m_lead);
        line->BuildLeadPaths(*m_leadIn, *m_leadOut, nullptr, false);
        if (m_lead.head_lead && !m_leadIn->IsEmpty()) {
            // Walking the lead backwards while adding at the head keeps its order: for a lead A,
            // B, C the line receives C, then B, then A, and so starts A, B, C. A line with a lead
            // joined on no longer ends where it began, so it is marked open.
            for (GPoint* q = m_leadIn->GetTailPosition(); q; q = m_leadIn->GetPrev(q))
                line->AddHead(new GPoint(*q));
            line->SetClosed(0);
        }
        if (m_lead.tail_lead && !m_leadOut->IsEmpty()) {
            for (GPoint* q = m_leadOut->GetHeadPosition(); q; q = m_leadOut->GetNext(q))
                line->AddPointValue(*q);
            line->SetClosed(0);
        }
        // The lead points are now ordinary points of the line, so both lead switches are cleared
        // on it to keep them from being applied a second time. The path's own m_lead stays
        // unchanged.
        LeadParams own = m_lead;
        own.head_lead = own.tail_lead = 0;
        line->SetLeadParams(own);
    }
    return line;
}

// ---------------------------------------------------------------- queries

void GGPath::GetBoundRect(GBox& box) const
{
    GOutlineShape::GetBoundRect(box);
    // The centre is refreshed as a side effect of this const query, which is why it is mutable. A
    // box from (0, 0) to (100, 40) sets it to (50, 20).
    const GBox& b = CachedBox();
    m_center.x = (b.min.x + b.max.x) / 2;
    m_center.y = (b.min.y + b.max.y) / 2;
    m_center.z = (b.min.z + b.max.z) / 2;
}

void GGPath::SetUnit(double unit)
{
    // ArcStep takes its chord length from the unit, so outlines made with the old unit no longer
    // fit.
    StoreUnit(unit);
    DropOutline();
}

void GGPath::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // When path optimisation is off, mode 2 replaces the caller's mode. Without an outline, start
    // and end are left as the caller set them.
    if (GLine* line = Outline())
        line->GetEndPoints(EnablePathOpt() ? mode : 2, ref, start, end);
}

void GGPath::OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end,
                        double& outAngle, int)
{
    if (GLine* line = Outline())
        line->OrientFrom(EnablePathOpt() ? mode : 2, pt, angle, start, end, outAngle, 1);
}

// Uses the cached outline only if it is already valid and otherwise tests the elements directly,
// so a hit test never builds an outline. In the element test, flags must have bit 1 set on entry
// and comes back as 1 for a hit or 0 for a miss.
int GGPath::HitTest(const GPoint& P, double& t, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid() || m_elements.IsEmpty())
        return 0;
    if (flags & 4) {
        const PathElement& f = **m_elements.GetHeadPosition();
        const PathElement& l = **m_elements.GetTailPosition();
        if (shapexf::Dist(P, StartOf(f)) < t || shapexf::Dist(P, EndOf(l)) < t) {
            if (Q)
                *Q = GPoint(0, 0, 0, kFullStrength);
            return 1;
        }
    }
    if (m_cache.Valid())
        return m_cache.Group()->HitTest(P, t, flags, Q);
    if (!(flags & 1)) {
        flags = 0;
        return 0;
    }
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p)) {
        const PathElement& e = **p;
        if (e.type == kPathArc) {
            const double d = std::hypot(P.x - e.center_x, P.y - e.center_y);
            if (std::fabs(d - e.radius) > t)
                continue;
            const double a0 = std::atan2(e.start_y - e.center_y, e.start_x - e.center_x);
            double a = std::atan2(P.y - e.center_y, P.x - e.center_x) - a0;
            const double sweep = e.Sweep();
            // Brings the angle from the arc's start into the direction of the sweep before
            // comparing. For an arc starting at 90 degrees with a sweep of +90, a point at -170
            // degrees gives -260, then 100 after a full turn is added, which is past the sweep and
            // misses.
            if (sweep >= 0) {
                while (a < 0)
                    a += kTwoPi;
            } else {
                while (a > 0)
                    a -= kTwoPi;
            }
            if (std::fabs(a) > std::fabs(sweep))
                continue;
            if (Q)
                *Q = OnCircle(e, a0 + a);
        } else {
            // The distance below is to the endless line through the segment, so this widened box
            // supplies the ends. For (0, 0) to (100, 0) with tolerance 5, a point at (200, 0) has
            // distance 0 but lies beyond x = 105.
            const double x0 = std::fmin(e.start_x, e.end_x) - t, x1 = std::fmax(e.start_x, e.end_x) + t;
            const double y0 = std::fmin(e.start_y, e.end_y) - t, y1 = std::fmax(e.start_y, e.end_y) + t;
            if (P.x < x0 || P.x > x1 || P.y < y0 || P.y > y1)
                continue;
            // The cross product divided by the length is the distance from the line: for that
            // segment and the point (50, 3) it is 300 / 100 = 3. A segment of no length uses the
            // distance to its start, which avoids dividing by zero.
            const double len = std::hypot(e.end_x - e.start_x, e.end_y - e.start_y);
            const double d = len > 0 ? std::fabs((e.end_x - e.start_x) * (P.y - e.start_y) -
                                                 (e.end_y - e.start_y) * (P.x - e.start_x)) / len
                                     : std::hypot(P.x - e.start_x, P.y - e.start_y);
            if (!(d < t))
                continue;
            if (Q)
                *Q = EndOf(e);
        }
        flags = 1;
        return 1;
    }
    flags = 0;
    return 0;
}

void GGPath::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                         uint32_t colour, const double*)
{
    if (!IsValid() || mode == 0 || !dc || !Owner() || m_elements.IsEmpty())
        return;
    GBox box;
    GetBoundRect(box);
    const shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    // All early returns come before the pen is changed, so the pen put back at the end is the only
    // restore needed.
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Solid, 0, shapedev::Inverse(colour)});
    const PathElement& f = **m_elements.GetHeadPosition();
    const int32_t sx = view.X(f.start_x), sy = view.Y(f.start_y);
    dc->rectangle(sx - 6, sy - 6, sx + 6, sy + 6);
    const double a = f.type == kPathArc ? std::atan2(f.start_y - f.center_y, f.start_x - f.center_x)
                                 : std::atan2(f.end_y - f.start_y, f.end_x - f.start_x);
    // R in model orientation: screen y grows downwards.
    auto arm = [&](double px, double py) {
        const double rx = px * std::cos(a) - py * std::sin(a), ry = px * std::sin(a) + py * std::cos(a);
        return DevPoint{sx + shapedev::Trunc(rx), sy - shapedev::Trunc(ry)};
    };
    const DevPoint S{sx, sy};
    // One stroke draws the whole arrow by passing through its tip S three times: a barb, the 20
    // pixel shaft, then the other barb. For angle 0 the shaft runs from sx - 20 to sx.
    const DevPoint arrow[5] = {arm(-10, -10), S, arm(-20, 0), S, arm(-10, 10)};
    dc->polyline(arrow, 5);
    // The walk begins at the second element because the first already has its box and arrow. Arcs
    // get a filled mark, red for a nonzero direction and blue for zero.
    if (mode != 1 && Owner()->SelectedCount() <= 1) {
        for (ElementPos p = m_elements.GetNext(m_elements.GetHeadPosition()); p; p = m_elements.GetNext(p)) {
            const PathElement& e = **p;
            const int32_t x = view.X(e.start_x), y = view.Y(e.start_y);
            if (e.type == kPathArc)
                dc->fillRect(DevRect{x - 4, y - 4, x + 4, y + 4}, e.direction ? rgb(255, 0, 0) : rgb(0, 0, 255));
            else
                dc->rectangle(x - 2, y - 2, x + 2, y + 2);
        }
    }
    dc->selectPen(oldPen);
}

// ---------------------------------------------------------------- start

void GGPath::SetStartNear(const GPoint& Q)
{
    // Only a path whose outline ends where it begins can start elsewhere. The test is on the
    // outline, so joined leads count too.
    GLine* line = Outline();
    if (!line || m_elements.IsEmpty() || !line->GetHeadPosition() ||
        !PointsEqual(**line->GetHeadPosition(), **line->GetLastPoint()))
        return;
    std::vector<PathElement*> els;
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p))
        els.push_back(*p);
    size_t best = 0;
    // Records which point of the best element is nearest: 1 for its start, 2 for its end, 3 for a
    // point on its circle.
    int kind = 1;
    double bestD = shapexf::Dist(Q, StartOf(*els[0]));
    GPoint bestOnCircle;
    for (size_t i = 0; i < els.size() && bestD > 0.001; ++i) {
        const PathElement& e = *els[i];
        const double ds = shapexf::Dist(Q, StartOf(e)), de = shapexf::Dist(Q, EndOf(e));
        if (ds < bestD) {
            bestD = ds;
            best = i;
            kind = 1;
        }
        if (de < bestD) {
            bestD = de;
            best = i;
            kind = 2;
        }
        if (e.type != kPathSegment && best != i) {
            const GPoint c = OnCircle(e, std::atan2(Q.y - e.center_y, Q.x - e.center_x));
            const double dc = shapexf::Dist(Q, c);
            if (dc < bestD) {
                bestD = dc;
                best = i;
                kind = 3;
                bestOnCircle = c;
            }
        }
    }
    // Takes the elements after the best one and then those before it, so the cyclic order is kept.
    // With four elements and best = 1 this gives 2, 3, 0; a nearest start puts 1 in front, and a
    // nearest end puts it last so that the path starts at 2.
    std::vector<PathElement*> order;
    for (size_t i = best + 1; i < els.size(); ++i)
        order.push_back(els[i]);
    for (size_t i = 0; i < best; ++i)
        order.push_back(els[i]);
    PathElement* e = els[best];
    if (kind == 1) {
        order.insert(order.begin(), e);
    } else if (kind == 2) {
        order.push_back(e);
    } else if (e->type == kPathCircle) {
        // A full circle can start anywhere on its rim, so moving both stored ends to the nearest
        // point is enough.
        e->start_x = e->end_x = bestOnCircle.x;
        e->start_y = e->end_y = bestOnCircle.y;
        order.insert(order.begin(), e);
    } else {
        const double a0 = std::atan2(e->start_y - e->center_y, e->start_x - e->center_x);
        const double sweep = e->IsFullCircle() ? (e->direction ? kTwoPi : -kTwoPi) : e->Sweep();
        const double step = ArcStep(Unit(), e->radius, sweep);
        double kept = 0;
        bool found = false;
        for (double s = step; s < std::fabs(sweep); s += step) {
            const double a = a0 + (sweep < 0 ? -s : s);
            const double d = shapexf::Dist(Q, OnCircle(*e, a));
            if (d < bestD) {
                bestD = d;
                kept = s;
                found = true;
            }
        }
        if (found && kept * e->radius > 2000.0) {
            const GPoint at = OnCircle(*e, a0 + (sweep < 0 ? -kept : kept));
            PathElement* head = new PathElement(*e);
            head->end_x = at.x;
            head->end_y = at.y;
            e->start_x = at.x;
            e->start_y = at.y;
            order.push_back(head);
            order.insert(order.begin(), e);
        } else {
            order.push_back(e);
        }
    }
    // The list's slots are overwritten in place with the same pointers in a new order, so nothing
    // is freed and each element still has one owner. Entries beyond the old count are appended.
    size_t i = 0;
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p))
        *p = order[i++];
    for (; i < order.size(); ++i)
        m_elements.AddTail(order[i]);
    DropOutline();
    InvalidateBox();
}

// ---------------------------------------------------------------- transforms

void GGPath::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    for (GPoint* p : {&LabelPointRef(), &m_center})
        shapexf::Translate(*p, dx, dy, dz);
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p))
        (*p)->Move(dx, dy);
    for (SPointList* l : {m_leadIn.get(), m_leadOut.get()})
        if (l && l->GetHeadPosition())
            shapexf::Translate(*l->GetHeadPosition(), dx, dy, dz);
    // The cached outline is shifted along with the elements instead of being dropped, which saves
    // walking the arcs again.
    MoveOutline(dx, dy, dz);
}

void GGPath::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    shapexf::Rotate(LabelPointRef(), c, ca, sa);
    shapexf::Rotate(m_center, c, ca, sa);
    for (ElementPos p = m_elements.GetHeadPosition(); p; p = m_elements.GetNext(p)) {
        PathElement& e = **p;
        auto turn = [&](double& x, double& y) {
            GPoint q(x, y);
            shapexf::Rotate(q, c, ca, sa);
            x = q.x;
            y = q.y;
        };
        // The centre turns together with both ends, so radius, direction and sweep all stay valid
        // without being recomputed.
        turn(e.start_x, e.start_y);
        turn(e.end_x, e.end_y);
        turn(e.center_x, e.center_y);
    }
    RotateOutline(c, angle);
}

void GGPath::Shear(const GPoint& c, double kx, double ky)
{
    // Returns before anything is dropped when both factors are within 1e-7 of zero.
    if (!Transformable() || (std::fabs(kx) <= 1e-7 && std::fabs(ky) <= 1e-7))
        return;
    for (GPoint* p : {&LabelPointRef(), &m_center}) {
        if (std::fabs(kx) > 1e-7)
            p->x += (p->y - c.y) * kx;
        if (std::fabs(ky) > 1e-7)
            p->y += (p->x - c.x) * ky;
    }
    DropOutline();
    InvalidateBoxes();
}
