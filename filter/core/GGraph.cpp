/*
 * Holds the state that graph objects have in common, copies it between objects and to and from
 * FLAT records, and tests segments against segments and boxes. The setters for selection, lock,
 * validity and closure compare old and new values so that the owning group's lists and counts
 * follow each change. Texts are private heap copies where null stands for none, and nesting values
 * get storage of their own only when something is written to them. The label point is worked out
 * on demand and remembered.
 */
#include "GGraph.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "FilterText.h"
#include "FlatGraphRecord.h"
#include "GGroup.h"
#include "GraphFactory.h"
#include "SWString.h"
#include "filter/platform/NumberCast.h"

namespace {
GPoint FromFlat(const FlatPoint& f) { GPoint p(f.x, f.y, f.z, f.strength); return p; }
FlatPoint ToFlat(const GPoint& p) { FlatPoint f{p.x, p.y, p.z, p.strength, 0}; return f; }

// Copies at most max units of text into a record field (the field was zeroed).
void PutText(char16_t* field, uint32_t max, const char16_t* text)
{
    if (!text) return;
    // A text that fills the field gets no terminator; TakeText stops at the field's end for that
    // reason.
    for (uint32_t i = 0; i < max && text[i]; ++i) field[i] = text[i];
}

// A record field as a text: up to its first zero or its end.
void TakeText(const char16_t* field, uint32_t units, char16_t*& out)
{
    uint32_t n = 0;
    while (n < units && field[n]) ++n;
    if (n == 0) { out = nullptr; return; }
    out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    std::memcpy(out, field, n * sizeof(char16_t));
    out[n] = 0;
}
} // namespace

int PointsEqual(const GPoint& a, const GPoint& b)
{
    return ApproxEqual(a.x, b.x) && ApproxEqual(a.y, b.y) && ApproxEqual(a.z, b.z);
}

// The y axis is flipped, and truncation is towards zero: factor 500, p (3, 3) and origin (100,
// 100) give 1.5, cut to 1, and so (101, 99).
GDevicePoint ToDevicePoint(const GPoint& p, double factor, int32_t originX, int32_t originY)
{
    GDevicePoint d;
    d.x = ClampedCast<int32_t>(originX + std::trunc(factor * p.x / 1000.0));
    d.y = ClampedCast<int32_t>(originY - std::trunc(factor * p.y / 1000.0));
    return d;
}

GGraph::GGraph() = default;

// The default constructor runs first because CopyBase frees the old texts and leaves members such
// as the owner untouched.
GGraph::GGraph(const GGraph& other) : GGraph() { CopyBase(other); }

// Needs 2424 readable bytes at record; copying them into a local makes any alignment acceptable.
// The tail of a derived class's record is not read here.
GGraph::GGraph(const uint8_t* record)
{
    FlatGraphRecord r;
    std::memcpy(&r, record, sizeof r);
    m_layerId = r.layer_id;
    m_type = r.type;
    m_explodeMask = r.explodeMask;
    m_color = r.color;
    m_nestColor = r.NestColor;
    m_nestLayerNum = r.NestLayerNum;
    m_process = r.process;
    m_closed = r.closed;
    m_combinationFlag = r.CombinationFlag;
    m_movable = r.movable;
    m_copyNumber = r.copyNumber;
    m_manualNestFlag = r.ManualNestFLAG;
    m_nestFlag = r.NestFlag;
    m_nestAngleIdx = r.NestAngleIdx;
    m_nestType = r.NestType;
    NestValues nest;
    for (int i = 0; i < 4; ++i) nest.nestAngle[i] = r.NestAngle[i];
    m_nestPriority = r.NestPriority;
    for (int i = 0; i < 5; ++i) nest.manualDot[i] = FromFlat(r.ManualDot[i]);
    for (int i = 0; i < 3; ++i) nest.manualAngle[i] = r.ManualAngle[i];
    // Own storage is made only when a value differs from the defaults; otherwise Nest() keeps
    // answering with the shared ones.
    if (std::memcmp(&nest, &Nest(), sizeof nest) != 0) NestForWrite() = nest;
    m_showTextFlag = r.bShowTextFLAG;
    m_enablePathOpt = r.enablePathOpt;
    if (m_showTextFlag && r.labelPointSet) {
        m_labelPoint = FromFlat(r.labelPoint);
        m_labelPointSet = 1;
    }
    TakeText(r.GraphName, 256, m_name);
    TakeText(r.GraphPathName, 260, m_pathName);
    TakeText(r.GraphShopID, 256, m_shopId);
    TakeText(r.ShowText, 256, m_showText);
}

GGraph::~GGraph()
{
    FreeText(m_name);
    FreeText(m_pathName);
    FreeText(m_shopId);
    FreeText(m_showText);
}

void GGraph::FreeText(char16_t*& t)
{
    std::free(t);
    t = nullptr;
}

// Null leaves the old text in place; an empty text removes it and leaves null.
void GGraph::StoreText(char16_t*& t, const char16_t* text)
{
    if (!text) return;
    FreeText(t);
    uint32_t n = WideLength(text);
    if (n == 0) return;
    t = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    std::memcpy(t, text, (n + 1) * sizeof(char16_t));
}

// Copies appearance and processing values but not identity: the copy gets no object id, master or
// copy number, and is unselected and unlocked. Owner, domain and position are not touched. The
// closed flag is set directly, without the list upkeep of SetClosed.
void GGraph::CopyBase(const GGraph& o)
{
    if (this == &o) return;
    m_layerId = o.m_layerId;
    m_type = o.m_type;
    m_explodeMask = o.m_explodeMask;
    m_color = o.m_color;
    m_nestColor = o.m_nestColor;
    m_nestLayerNum = o.m_nestLayerNum;
    m_process = o.m_process;
    m_closed = o.m_closed;
    m_combinationFlag = o.m_combinationFlag;
    m_movable = o.m_movable;
    m_labelPoint = o.m_labelPoint;
    // The point comes along but is not marked as set, so GetLabelPoint centres it anew on the
    // copy's box.
    m_labelPointSet = 0;
    m_unit = o.m_unit;
    m_manualNestFlag = o.m_manualNestFlag;
    if (o.m_nest)
        NestForWrite() = *o.m_nest;
    else
        m_nest.reset();
    m_enablePathOpt = o.m_enablePathOpt;
    m_nestPriority = o.m_nestPriority;
    m_reserved2 = o.m_reserved2;
    m_reserved3 = o.m_reserved3;
    m_showTextFlag = o.m_showTextFlag;
    m_reservedValue = o.m_reservedValue;
    m_objectId = -1;
    m_selected = 0;
    m_locked = 0;
    m_valid = 1;
    m_boxValid = 0;
    m_defaultName = 1;
    m_arrayRow = o.m_arrayRow;
    m_arrayColumn = o.m_arrayColumn;
    m_numberLmt = 9999;
    m_copyNumber = 0;
    m_master = nullptr;
    m_totalNumber = 9999;
    m_nestFlag = 1;
    m_nestAngleIdx = 3;
    m_nestType = 0;
    m_sizeLabelSwitch = 0;
    // StoreText ignores null, so without these calls a text the source lacks would survive here.
    FreeText(m_name);
    FreeText(m_pathName);
    FreeText(m_shopId);
    FreeText(m_showText);
    StoreText(m_name, o.m_name);
    StoreText(m_pathName, o.m_pathName);
    StoreText(m_shopId, o.m_shopId);
    StoreText(m_showText, o.m_showText);
}

// Lets an object take over another's values while it stays in its place: owner, domain and
// position are read before CopyBase and put back after it.
void GGraph::CopyBaseInPlace(const GGraph& o)
{
    GGroup* owner = Owner();
    GDomain* domain = Domain();
    Position pos = GetPosition();
    CopyBase(o);
    SetOwner(owner);
    StoreDomain(domain);
    SetPosition(pos);
    StoreClosed(o.IsClosed());
    StoreLabelPoint(LabelPointRef(), o.IsLabelPointSet() ? 1 : 0);
    if (o.IsBoxValid())
        StoreBox(o.CachedBox());
    else
        InvalidateBox();
}

void GGraph::SetSelected(uint32_t v)
{
    if (m_owner) {
        if (!m_selected && v == 1) m_owner->AddSelected(this);
        else if (m_selected == 1 && v == 0) m_owner->RemoveSelected(this);
    }
    m_selected = v;
}

void GGraph::SetLock(uint32_t v)
{
    if (m_owner) {
        if (!m_locked && v == 1) m_owner->AdjustLockCounts(m_selected != 0, +1);
        else if (m_locked == 1 && v == 0) m_owner->AdjustLockCounts(m_selected != 0, -1);
    }
    m_locked = v;
}

void GGraph::SetValid(uint32_t v)
{
    if (m_owner) {
        if (v == 1 && !m_valid) {
            // Set before the call, so OnMemberAdded already meets a valid member; on removal the
            // flag still reads 1 during the call.
            m_valid = 1;
            m_owner->OnMemberAdded(this);
        } else if (v == 0 && m_valid == 1) {
            m_owner->OnMemberRemoved(this);
        }
    }
    m_valid = v;
    if (m_copyNumber >= 1 && m_master) {
        if (v == 1) --m_master->m_numberLmt;
        else ++m_master->m_numberLmt;
    }
}

// Closing adds the graph to the owner's closed list, and a solid line to the solid list as well;
// opening takes it out again. A selected graph also changes the selected-closed count and may
// leave or join the open list. The new flag is stored last, so the helpers called on this graph
// still see the old one.
void GGraph::SetClosed(uint32_t v)
{
    GGroup* g = m_owner;
    if (g) {
        const bool polyline = m_type == GT_LINE;
        const bool solid = polyline && IsSolidLine(this);
        if (!m_closed && v == 1) {
            if (m_selected) {
                g->AdjustSelectedClosed(+1);
                g->RemoveFromOpenList(this);
                if (solid) g->AdjustSecondSelectedLine(+1);
            }
            g->ClosedList().AddTail(this);
            if (solid) g->SolidList().AddTail(this);
        } else if (m_closed == 1 && v == 0) {
            if (m_selected) {
                g->AdjustSelectedClosed(-1);
                // Only path lines and new beziers go back to the open list; other types just lose
                // their closed entries.
                if ((polyline && IsPathLine(this)) || m_type == GT_NEWBEZIER) g->AddToOpenList(this);
                if (solid) g->AdjustSecondSelectedLine(-1);
            }
            GGroup::RemoveFrom(g->ClosedList(), this);
            if (solid) GGroup::RemoveFrom(g->SolidList(), this);
        } else if (!m_closed && v == 0 && m_selected) {
            // Setting an open graph open again is not idle: when selected, a path line or bezier
            // that IsBentOpenPath accepts is put on the open list.
            if (((polyline && IsPathLine(this)) || m_type == GT_NEWBEZIER) && IsBentOpenPath(this)) g->AddToOpenList(this);
        }
    }
    m_closed = v;
}

void GGraph::SetName(const char16_t* text) { StoreText(m_name, text); }
void GGraph::SetPathName(const char16_t* text) { StoreText(m_pathName, text); }
void GGraph::SetShopId(const char16_t* text) { StoreText(m_shopId, text); }
void GGraph::SetShowText(const char16_t* text) { StoreText(m_showText, text); }

// The size includes the terminator: for size 4, ABCDE gives ABC and returns 3. With no name the
// buffer is left as it was.
uint32_t GGraph::GetName(char16_t* buffer, uint32_t size) const
{
    if (!m_name || !buffer || size == 0) return 0;
    uint32_t n = 0;
    while (n + 1 < size && m_name[n]) { buffer[n] = m_name[n]; ++n; }
    buffer[n] = 0;
    return n;
}

namespace {
// Writes no terminator, so the caller needs the returned count: for size 4, ABCDE gives ABCD and
// 4. A size above 256 is cut to 256.
uint32_t CopyUpTo256(const char16_t* text, char16_t* buffer, uint32_t size)
{
    if (!text || !buffer) return 0;
    uint32_t max = size < 256 ? size : 256;
    uint32_t n = 0;
    while (n < max && text[n]) { buffer[n] = text[n]; ++n; }
    return n;
}
} // namespace

uint32_t GGraph::GetPathName(char16_t* buffer, uint32_t size) const { return CopyUpTo256(m_pathName, buffer, size); }
uint32_t GGraph::GetShopId(char16_t* buffer, uint32_t size) const { return CopyUpTo256(m_shopId, buffer, size); }

// The result says whether there is a text, not how much was copied; a null buffer can be used just
// to ask.
int GGraph::GetShowText(char16_t* buffer, uint32_t size) const
{
    if (!m_showText) return 0;
    CopyUpTo256(m_showText, buffer, size);
    return 1;
}

void GGraph::UpdateShowText()
{
    if (!m_showText) return;
    SWString label(m_showText);
    if (label.Length() == 1 && label.CStr()[0] == u'L') { SetShowText(u"R"); return; }
    if (label.Length() == 1 && label.CStr()[0] == u'R') { SetShowText(u"L"); return; }
    int32_t at = label.Find(u"(M)");
    if (at < 0) {
        label.Append(u"(M)");
        SetShowText(label.CStr());
    } else if (at > 0) {
        SWString left;
        label.Left(uint32_t(at - 1), left);
        SetShowText(left.CStr());
    }
}

GPoint GGraph::GetLabelPoint()
{
    // Worked out once: later calls return this point, even if the box has changed, until the set
    // flag is cleared. From here on WriteFlatCommon also stores the point when the show-text flag
    // is set.
    if (!m_labelPointSet) {
        GBox box;
        GetBoundRect(box);
        GPoint c = box.Centre();
        m_labelPoint.x = c.x;
        m_labelPoint.y = c.y;
        m_labelPoint.z = c.z;
        m_labelPointSet = 1;
    }
    return m_labelPoint;
}

void GGraph::SetLabelPoint(const GPoint& p)
{
    m_labelPoint = p;
    m_labelPointSet = 1;
}

void GGraph::ClearManualNest()
{
    if (m_nest) {
        for (auto& d : m_nest->manualDot) d = GPoint();
        for (auto& a : m_nest->manualAngle) a = 0.0;
    }
    m_manualNestFlag = 0;
}

// The reference may point at the shared defaults, so changes must go through NestForWrite.
const GGraph::NestValues& GGraph::Nest() const
{
    static const NestValues defaults;
    return m_nest ? *m_nest : defaults;
}

GGraph::NestValues& GGraph::NestForWrite()
{
    if (!m_nest) m_nest.reset(new NestValues());
    return *m_nest;
}

int GGraph::GetManualDot(uint32_t i, GPoint& p) const { if (i > 4) return 0; p = Nest().manualDot[i]; return 1; }
int GGraph::SetManualDot(uint32_t i, const GPoint& p) { if (i > 4) return 0; NestForWrite().manualDot[i] = p; return 1; }
int GGraph::GetManualAngle(uint32_t i, double& a) const { if (i > 2) return 0; a = Nest().manualAngle[i]; return 1; }
int GGraph::SetManualAngle(uint32_t i, double a) { if (i > 2) return 0; NestForWrite().manualAngle[i] = a; return 1; }
void GGraph::GetNestAngles(double out[4]) const { for (int i = 0; i < 4; ++i) out[i] = Nest().nestAngle[i]; }
void GGraph::SetNestAngles(const double in[4]) { for (int i = 0; i < 4; ++i) NestForWrite().nestAngle[i] = in[i]; }

void GGraph::GetSize(GVector& out)
{
    GBox box;
    GetBoundRect(box);
    out = GVector(box.Width(), box.Height(), 0.0);
}

int GGraph::IsInsideBox(const GBox& b)
{
    if (!m_valid) return 0;
    GBox box;
    GetBoundRect(box);
    return (box.min.x >= b.min.x && box.min.y >= b.min.y && box.max.x <= b.max.x && box.max.y <= b.max.y) ? 1 : 0;
}

void GGraph::InvalidateBoxes()
{
    m_boxValid = 0;
    if (m_owner) m_owner->InvalidateBox();
}

// Writes the first 2424 bytes of a record; size is the length of the whole record with any tail
// that follows, since a reader steps by it.
void GGraph::WriteFlatCommon(uint8_t* buffer, uint32_t size) const
{
    FlatGraphRecord r;
    // Reserved fields and unused text units must be zero: PutText writes no terminator and relies
    // on this.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.tag, "FLAT", 4);
    r.type = m_type;
    r.size = size;
    r.layer_id = m_layerId;
    r.explodeMask = m_explodeMask;
    r.color = m_color;
    r.NestColor = m_nestColor;
    r.NestLayerNum = m_nestLayerNum;
    r.process = m_process;
    r.closed = m_closed;
    r.CombinationFlag = m_combinationFlag;
    r.movable = m_movable;
    r.copyNumber = m_copyNumber;
    r.ManualNestFLAG = m_manualNestFlag;
    r.NestFlag = m_nestFlag;
    r.NestAngleIdx = m_nestAngleIdx;
    r.NestType = m_nestType;
    const NestValues& nest = Nest();
    for (int i = 0; i < 4; ++i) r.NestAngle[i] = nest.nestAngle[i];
    r.NestPriority = m_nestPriority;
    for (int i = 0; i < 5; ++i) r.ManualDot[i] = ToFlat(nest.manualDot[i]);
    for (int i = 0; i < 3; ++i) r.ManualAngle[i] = nest.manualAngle[i];
    r.bShowTextFLAG = m_showTextFlag;
    r.enablePathOpt = m_enablePathOpt;
    if (m_showTextFlag && m_labelPointSet) {
        r.labelPointSet = m_labelPointSet;
        r.labelPoint = ToFlat(m_labelPoint);
    }
    PutText(r.GraphName, 256, m_name);
    PutText(r.GraphPathName, 256, m_pathName);
    PutText(r.GraphShopID, 256, m_shopId);
    PutText(r.ShowText, 256, m_showText);
    std::memcpy(buffer, &r, sizeof r);
}

// ---- segment helpers ----

int SegmentsCrossTest(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d)
{
    // d1 multiplies the signed sides of c and d against line ab, d2 those of a and b against line
    // cd; a negative product means opposite sides. For (0,0)-(2,2) and (0,2)-(2,0) both are -16, a
    // crossing, so the result is 1.
    double c1 = a.x * b.y - b.x * a.y;
    double c2 = c.x * d.y - d.x * c.y;
    double d1 = (d.x * (a.y - b.y) + d.y * (b.x - a.x) + c1) * (c.x * (a.y - b.y) + c.y * (b.x - a.x) + c1);
    double d2 = (b.x * (c.y - d.y) + b.y * (d.x - c.x) + c2) * (a.x * (c.y - d.y) + a.y * (d.x - c.x) + c2);
    if (d1 < 0 && d2 < 0) return 1;
    if (d1 > 0 || d2 > 0) return 0;
    // Neither product is positive and at least one is zero: an end lies on the other segment's
    // line, reported as 2.
    if (ApproxEqual(d1, 0.0) || ApproxEqual(d2, 0.0)) return 2;
    return 0;
}

int SegmentRectTest(const GPoint& a, const GPoint& b, const GBox& box)
{
    GPoint lt(box.min.x, box.max.y), rt(box.max.x, box.max.y), rb(box.max.x, box.min.y), lb(box.min.x, box.min.y);
    int r;
    if ((r = SegmentsCrossTest(a, b, lb, lt))) return r;   // left
    if ((r = SegmentsCrossTest(a, b, lt, rt))) return r;   // top
    if ((r = SegmentsCrossTest(a, b, rt, rb))) return r;   // right
    if ((r = SegmentsCrossTest(a, b, rb, lb))) return r;   // bottom
    auto inside = [&](const GPoint& p) { return p.x > box.min.x && p.x < box.max.x && p.y > box.min.y && p.y < box.max.y; };
    // No side was met, so a segment with both ends strictly inside lies wholly within the box.
    if (inside(a) && inside(b)) return 3;
    return 0;
}

// Solves for the crossing with cross products: u / den is the position along ab, t / den along cd.
// For (0,0)-(4,0) and (1,-1)-(1,1), den = 8, t = 4 and u = 2, so the point is a + 0.25 * (b - a) =
// (1, 0).
int SegmentIntersect(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d, double* x, double* y)
{
    double rx = b.x - a.x, ry = b.y - a.y;
    double qx = d.x - c.x, qy = d.y - c.y;
    double den = qy * rx - qx * ry;
    // Parallel segments, overlapping ones included, give 0 and leave x and y unwritten.
    if (den == 0) return 0;
    double t = (a.y - c.y) * rx - (a.x - c.x) * ry;
    double u = (a.y - c.y) * qx - (a.x - c.x) * qy;
    if (den > 0) {
        if (t < 0 || t > den || u < 0 || u > den) return 0;
    } else {
        if (!(t > den && t < 0) || !(u > den && u < 0)) return 0;
    }
    if (x) *x = a.x + (u / den) * rx;
    if (y) *y = a.y + (u / den) * ry;
    return 1;
}

int SegmentsCross(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d, GPoint& out)
{
    return SegmentIntersect(a, b, c, d, &out.x, &out.y);
}

int GGraph::IntersectSegment(GGraph* polyline, const GBox& box, int useOffset, const GVector& offset)
{
    if (!polyline) return 0;
    GBox lineBox;
    polyline->GetBoundRect(lineBox);
    GBox b = box;
    if (useOffset) b.Offset(offset.x, offset.y);
    if (!lineBox.Overlaps(b)) return 0;
    const PolylineHooks& hooks = GetPolylineHooks();
    if (!hooks.forEachSegment) return 0;
    // The callback captures nothing, so the moved box reaches it through the context pointer,
    // which is good only during this call.
    return hooks.forEachSegment(
        polyline,
        [](void* ctx, const GPoint& a, const GPoint& c) { return SegmentRectTest(a, c, *static_cast<const GBox*>(ctx)); },
        &b);
}
