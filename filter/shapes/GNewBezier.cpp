/*
 * Keeps a chain of cubic Bezier segments as a list of owned points, where indices 0, 3, 6 and so
 * on are anchors and the two between them are handles. Edits go through the list and end by
 * dropping the cached outline, which MakeOutline flattens again from the control points. Hit tests
 * and handle drawing index the same chain by position modulo three. The selection holds list
 * positions, not points, so it must be purged before a position dies. DrawEditHandles records the
 * active node in m_active, and the hit tests later read it to decide which handles respond.
 */
#include "GNewBezier.h"
#include "filter/core/FlatSizeLimit.h"

#include <cmath>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/platform/DrawContext.h"
#include "BezierGeometry.h"
#include "ShapeDevice.h"
#include "ShapeRecordIO.h"
#include "ShapeTransform.h"
#include "FlatBezierRecord.h"

namespace {
using Rec = FlatBezierRecord;
// Points are read and written straight after the head at sizeof(Rec), while FromFlat tests sizes
// against kFlatHeadSize, so the two must agree.
static_assert(GNewBezier::kFlatHeadSize == sizeof(Rec), "curve head size");
} // namespace

using namespace shaperec;
using namespace drawfilter::platform;

namespace {
// Compares each axis separately with a tolerance of 1e-5 and ignores strength. Closure, node
// lookup and the active node all rest on this test.
bool SameXYZ(const GPoint& a, const GPoint& b)
{
    return std::fabs(a.x - b.x) <= 1e-5 && std::fabs(a.y - b.y) <= 1e-5 && std::fabs(a.z - b.z) <= 1e-5;
}

ShapeVertex V(const GPoint& p) { return ShapeVertex(p.x, p.y, p.z, p.strength); }
GPoint P(const ShapeVertex& v) { return GPoint(v.x, v.y, v.z, v.strength); }
} // namespace

GNewBezier::GNewBezier()
{
    StoreType(GT_NEWBEZIER);
    StoreExplodeMask(0xFA);
    StoreClosed(0);
    SetCombinationFlagBase(1);
    StoreMovable(1);
}

// Delegates to the default constructor first, so the type and flags are set before CopyFrom clears
// and fills the object.
GNewBezier::GNewBezier(const GNewBezier& other) : GNewBezier() { CopyFrom(other); }

// Reads count points without looking at the record's length. The caller must already have matched
// the count to the size, as FromFlat does.
GNewBezier::GNewBezier(const uint8_t* r, uint32_t count) : GOutlineShape(r)
{
    for (uint32_t i = 0; i < count; ++i)
        m_points.Adopt(std::make_unique<GPoint>(Point(r, sizeof(Rec) + sizeof(FlatPoint) * i)));
    InvalidateBox();
}

// Returns a new object that the caller owns, or null when the record is missing, shorter than the
// head, or not exactly as long as its point count demands.
GNewBezier* GNewBezier::FromFlat(const uint8_t* record, uint32_t size, int)
{
    if (!record || size < kFlatHeadSize)
        return nullptr;
    // A record takes (n + 76) * 32 bytes, so 4 points need 2560. The product is formed in 64 bits
    // so that a huge count cannot wrap round to a matching size, and a longer record is refused
    // just like a shorter one.
    const uint32_t n = U32(record, offsetof(Rec, point_count));
    // The count is checked against the size before any point is read.
    if (n > kMaxFlatPoints || uint64_t(n + 76) * 32 != size)
        return nullptr;
    return new GNewBezier(record, n);
}

GNewBezier::~GNewBezier() = default;

// The selection is emptied together with the points because its entries are positions in the list
// being deleted.
void GNewBezier::ClearPoints()
{
    m_points.DeleteAll();
    m_selection.RemoveAll();
    DropOutline();
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GNewBezier::CopyFrom(const GNewBezier& o)
{
    // Without this test a self-assignment would delete the points it is about to copy.
    if (this == &o)
        return;
    ClearPoints();
    CopyBaseInPlace(o);
    // Each point is duplicated, so the two curves share none. The selection stays empty, since the
    // other curve's positions mean nothing in this list.
    for (PointPos p = o.m_points.GetHeadPosition(); p; p = o.m_points.GetNext(p))
        m_points.Adopt(std::make_unique<GPoint>(**p));
    DropOutline();
}

GGraph* GNewBezier::Clone() const { return new GNewBezier(*this); }

// Returns the size needed, and writes only when a buffer is given and capacity suffices. A caller
// can thus ask for the size with a null buffer first, and must compare the result with its
// capacity to know whether anything was written. Zero means an invalid curve or one above the size
// limit.
uint32_t GNewBezier::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // Computed in 64 bits and checked against the limit before it is narrowed; 7 points give 83 *
    // 32 = 2656 bytes.
    const uint64_t size64 = uint64_t(m_points.GetCount() + 76ull) * 32;
    if (flatsize::Exceeds(size64))
        return 0;
    const uint32_t size = uint32_t(size64);
    if (!buffer || capacity < size)
        return size;
    WriteFlatCommon(buffer, size);
    PutU32(buffer, offsetof(Rec, point_count), m_points.GetCount());
    uint32_t off = sizeof(Rec);
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p), off += 32)
        PutPoint(buffer, off, **p);
    return size;
}

// ---------------------------------------------------------------- point list

std::vector<GNewBezier::PointPos> GNewBezier::Chain() const
{
    // Gives indexed access to the linked list, so that index % 3 tells anchors from handles. The
    // positions serve only until the list is next changed.
    std::vector<PointPos> v;
    v.reserve(m_points.GetCount());
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        v.push_back(p);
    return v;
}

GNewBezier::PointPos GNewBezier::PositionOf(const GPoint* existing) const
{
    // Matches the pointer itself, not the coordinates, so two points at the same place stay
    // distinct. A null argument finds nothing.
    for (PointPos q = m_points.GetHeadPosition(); existing && q; q = m_points.GetNext(q))
        if (*q == existing)
            return q;
    return nullptr;
}

std::vector<GPoint> GNewBezier::ControlPoints() const
{
    std::vector<GPoint> v;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        v.push_back(**p);
    return v;
}

void GNewBezier::UpdateClosed()
{
    // A curve is closed when its first and last points coincide within the tolerance. A single
    // point is its own first and last and so counts as closed; an empty list counts as open.
    const bool closed = !m_points.IsEmpty() && SameXYZ(**m_points.GetHeadPosition(), **m_points.GetTailPosition());
    SetClosed(closed ? 1 : 0);
}

// The common ending of the edits that add, remove or shift points. It discards what was derived
// from the old points and then works out the closed state again from the new ends.
void GNewBezier::PointsChanged()
{
    DropOutline();
    InvalidateBoxes();
    StoreLabelPoint(LabelPointRef(), 0);
    UpdateClosed();
}

// The list stores the pointer itself, not a copy, so p must be a heap point that the caller gives
// up. A null is refused and leaves the curve unchanged.
GNewBezier::PointPos GNewBezier::AddPoint(GPoint* p)
{
    if (!p)
        return nullptr;
    PointPos pos = m_points.AddTail(p);
    PointsChanged();
    return pos;
}

GNewBezier::PointPos GNewBezier::AddHead(GPoint* p)
{
    if (!p)
        return nullptr;
    PointPos pos = m_points.AddHead(p);
    PointsChanged();
    return pos;
}

GNewBezier::PointPos GNewBezier::InsertBefore(PointPos at, GPoint* p)
{
    if (!p)
        return nullptr;
    PointPos pos = m_points.InsertBefore(at, p);
    PointsChanged();
    return pos;
}

GNewBezier::PointPos GNewBezier::InsertAfter(PointPos at, GPoint* p)
{
    if (!p)
        return nullptr;
    // A null position means append here, whereas InsertBefore hands its position to the list as it
    // is.
    PointPos pos = at ? m_points.InsertAfter(at, p) : m_points.AddTail(p);
    PointsChanged();
    return pos;
}

GNewBezier::PointPos GNewBezier::InsertAfterPoint(const GPoint* existing, GPoint* p)
{
    if (!p)
        return nullptr;
    PointPos pos = nullptr;
    // The first point of an empty curve also becomes the label point.
    if (m_points.IsEmpty()) {
        StoreLabelPoint(*p, 0);
        pos = m_points.AddTail(p);
    } else {
        PointPos at = PositionOf(existing);
        // When the existing point is not found the new one goes to the tail;
        // InsertAfterPointOrFront differs only in using the head for that case.
        pos = at ? m_points.InsertAfter(at, p) : m_points.AddTail(p);
    }
    PointsChanged();
    return pos;
}

GNewBezier::PointPos GNewBezier::InsertAfterPointOrFront(const GPoint* existing, GPoint* p)
{
    if (!p)
        return nullptr;
    PointPos at = PositionOf(existing);
    PointPos pos = at ? m_points.InsertAfter(at, p) : m_points.AddHead(p);
    PointsChanged();
    return pos;
}

void GNewBezier::RemoveTail(bool free)
{
    PointPos tail = m_points.GetTailPosition();
    if (tail)
        RemoveAt(tail, free);
}

// Returns the position after the removed one, so a caller can go on walking the list. With free
// false the point is taken out but not deleted, and the caller has to look after it.
GNewBezier::PointPos GNewBezier::RemoveAt(PointPos pos, bool free)
{
    if (!pos)
        return nullptr;
    // Selected entries for this position go first, because they would otherwise refer to a list
    // node that no longer exists.
    for (SelPos s = m_selection.GetHeadPosition(); s;)
        s = *s == pos ? m_selection.RemoveAt(s) : m_selection.GetNext(s);
    PointPos next = free ? m_points.DeleteAt(pos) : m_points.RemoveAt(pos);
    PointsChanged();
    return next;
}

void GNewBezier::RemovePoint(GPoint* p, bool free)
{
    if (!p)
        return;
    for (PointPos q = m_points.GetHeadPosition(); q; q = m_points.GetNext(q))
        if (*q == p) {
            RemoveAt(q, free);
            return;
        }
    // Reached when p is not in the list: nothing is removed, yet the derived data is still dropped
    // and the closed state renewed.
    PointsChanged();
}

void GNewBezier::MovePoint(GPoint* p, const GVector& d, int selected)
{
    auto shift = [&](GPoint* q) {
        if (q) {
            q->x += d.x;
            q->y += d.y;
            q->z += d.z;
        }
    };
    // With selected set, p is ignored and each selected position moves along with its two
    // neighbours, so an anchor carries its handles. DrawHandles selects only anchors, which lie
    // three apart, so in such a selection no point is shifted twice.
    if (!selected) {
        shift(p);
    } else {
        for (SelPos s = m_selection.GetHeadPosition(); s; s = m_selection.GetNext(s)) {
            PointPos pos = *s;
            shift(*pos);
            if (PointPos prev = m_points.GetPrev(pos))
                shift(*prev);
            if (PointPos next = m_points.GetNext(pos))
                shift(*next);
        }
    }
    PointsChanged();
}

// Exchanges the point pointers while the list positions stay put, so a selected position
// afterwards holds a different point. With 3k + 1 points, anchors land on anchor places: of 7
// points, index 3 stays and index 0 swaps with 6. Box and closed state don't depend on the order,
// so only the outline is dropped.
void GNewBezier::Reverse()
{
    std::vector<GPoint*> pts;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        pts.push_back(*p);
    size_t i = pts.size();
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        *p = pts[--i];
    DropOutline();
}

// Moves the seam of a closed curve to another anchor, given by its pointer. The first and last
// points are not accepted as new seams, and an unknown pointer changes nothing. The anchor's index
// should be a multiple of three, or anchors and handles would trade roles.
void GNewBezier::SetStartPoint(GPoint* anchor)
{
    if (!IsClosed() || !anchor || m_points.GetCount() < 2)
        return;
    std::vector<GPoint*> pts;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        pts.push_back(*p);
    const size_t n = pts.size();
    if (pts[0] == anchor)
        return;
    size_t k = n;
    for (size_t i = 1; i + 1 < n && k == n; ++i)
        if (pts[i] == anchor)
            k = i;
    if (k == n)
        return;
    std::vector<GPoint*> order;
    // With 7 points and k = 3 the new order is 3, 4, 5, 0, 1, 2, 6. The old last point was a
    // duplicate of point 0, so it can be overwritten with point 3's values and close the curve at
    // its new seam, keeping the point count unchanged.
    for (size_t i = k; i + 1 < n; ++i)
        order.push_back(pts[i]);
    for (size_t i = 0; i < k; ++i)
        order.push_back(pts[i]);
    GPoint* closing = pts[n - 1];
    *closing = *pts[k];
    order.push_back(closing);
    size_t i = 0;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        *p = order[i++];
    DropOutline();
}

// ---------------------------------------------------------------- queries

int GNewBezier::GetPointAfter(PointPos pos, GPoint& out, uint32_t k) const { return PointAt(pos, out, k, true); }

int GNewBezier::GetPointBefore(PointPos pos, GPoint& out, uint32_t k) const { return PointAt(pos, out, k, false); }

// Walks k steps from pos, so k = 0 yields the point at pos itself. If the walk runs off the list
// it returns 0 and leaves out as it was.
int GNewBezier::PointAt(PointPos pos, GPoint& out, uint32_t k, bool forwards) const
{
    PointPos p = pos;
    for (uint32_t i = 0; i < k; ++i) {
        p = forwards ? m_points.GetNext(p) : m_points.GetPrev(p);
        if (!p)
            return 0;
    }
    if (!p)
        return 0;
    out = **p;
    return 1;
}

// Returns the first match, so on a closed curve the seam is reported as index 0, not as the last
// index. Without a match, index ends up equal to the point count.
GNewBezier::PointPos GNewBezier::FindEqual(const GPoint& p, uint32_t& index) const
{
    index = 0;
    for (PointPos q = m_points.GetHeadPosition(); q; q = m_points.GetNext(q), ++index)
        if (SameXYZ(**q, p))
            return q;
    return nullptr;
}

void GNewBezier::FindNeighbours(const GPoint& p, PointPos& before, PointPos& after) const
{
    uint32_t i;
    // Both outputs keep their old values when no point matches, so the caller should set them
    // beforehand. At an end of the list the missing neighbour is null.
    if (PointPos q = FindEqual(p, i)) {
        before = m_points.GetPrev(q);
        after = m_points.GetNext(q);
    }
}

// Returns 0 for no match, 1 for an anchor, 2 for a handle leaving its anchor and 3 for one
// arriving. In a chain of 7 points, index 4 gives 2 with anchor 3, and index 5 gives 3 with anchor
// 6. isFirst is written only for anchors.
int GNewBezier::ClassifyPoint(const GPoint& p, PointPos& anchor, PointPos& incoming, PointPos& outgoing,
                              int& isFirst) const
{
    uint32_t i;
    PointPos q = FindEqual(p, i);
    if (!q)
        return 0;
    if (i % 3 == 0) {
        anchor = q;
        incoming = m_points.GetPrev(q);
        outgoing = m_points.GetNext(q);
        isFirst = i == 0 ? 1 : 0;
        return 1;
    }
    if ((i - 1) % 3 == 0) {
        outgoing = q;
        if (PointPos a = m_points.GetPrev(q)) {
            anchor = a;
            incoming = m_points.GetPrev(a);
        }
        return 2;
    }
    incoming = q;
    if (PointPos a = m_points.GetNext(q)) {
        anchor = a;
        outgoing = m_points.GetNext(a);
    }
    return 3;
}

// Sets at most one of the three results to 1. Only interior points are looked at, so the ends of
// the curve match nothing by themselves and leave all three at 0.
void GNewBezier::GetNodeType(const GPoint& p, int& corner, int& smooth, int& symmetric) const
{
    corner = smooth = symmetric = 0;
    const uint32_t n = m_points.GetCount();
    uint32_t i = 0;
    PointPos q = nullptr;
    for (PointPos c = m_points.GetHeadPosition(); c; c = m_points.GetNext(c), ++i)
        if (i > 0 && m_points.GetNext(c) && SameXYZ(**c, p)) {
            q = c;
            break;
        }
    if (!q || i < 2 || i + 2 > n)
        return;
    const GPoint& I = **m_points.GetPrev(q);
    const GPoint& A = **q;
    const GPoint& O = **m_points.GetNext(q);
    // The vertical cases are settled first because the slopes below divide by the x differences.
    // Two vertical handles count as smooth, a single vertical one as a corner.
    const bool ai = std::fabs(A.x - I.x) <= 1e-5, ao = std::fabs(A.x - O.x) <= 1e-5;
    if (ai) {
        (ao ? smooth : corner) = 1;
    } else if (ao) {
        corner = 1;
    } else if (std::fabs((A.y - O.y) / (A.x - O.x) - (A.y - I.y) / (A.x - I.x)) > 1e-5) {
        // With handles at (0, 0) and (20, 20) around an anchor at (10, 10) the slopes agree and
        // the anchor is the midpoint, so the node is symmetric. Moving the second handle to (30,
        // 30) keeps the slope but loses the midpoint, so it is smooth.
        corner = 1;
    } else if (std::fabs((I.x + O.x) / 2 - A.x) <= 1e-5 && std::fabs((I.y + O.y) / 2 - A.y) <= 1e-5) {
        symmetric = 1;
    } else {
        smooth = 1;
    }
}

int GNewBezier::IsActiveHandle(PointPos pos, uint32_t index) const
{
    // An m_active of zero on all three axes stands for no active node, the state that
    // ClearSelection sets and DrawEditHandles starts from.
    if (!pos || (std::fabs(m_active.x) <= 1e-6 && std::fabs(m_active.y) <= 1e-6 && std::fabs(m_active.z) <= 1e-6))
        return 0;
    auto stepFrom = [&](PointPos p, int k) {
        for (int s = 0; p && s < std::abs(k); ++s)
            p = k > 0 ? m_points.GetNext(p) : m_points.GetPrev(p);
        return p;
    };
    auto isActive = [&](PointPos p) { return p && SameXYZ(**p, m_active); };
    // A handle is active when either anchor of its segment is the active node. Index 4 looks one
    // step back to 3 and two ahead to 6; index 5 looks one ahead to 6 and two back to 3.
    if (index % 3 == 1)
        return isActive(stepFrom(pos, -1)) || isActive(stepFrom(pos, 2)) ? 1 : 0;
    if (index % 3 == 2)
        return isActive(stepFrom(pos, 1)) || isActive(stepFrom(pos, -2)) ? 1 : 0;
    return 0;
}

bool GNewBezier::IsStraight() const
{
    if (m_points.GetCount() < 2)
        return false;
    const GPoint& a = **m_points.GetHeadPosition();
    const GPoint& b = **m_points.GetTailPosition();
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Ends that coincide leave no line to leave: such a curve counts as straight.
    if (!(len > 0.0))
        return true;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p)) {
        const GPoint& q = **p;
        // The cross product over the chord length is the distance from the endless line through
        // both ends. Testing the control points is enough, since a cubic segment stays within
        // their hull, but a handle that overshoots an end along the line still counts as straight.
        const double d = std::fabs((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / len;
        if (d > Unit())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- selection

bool GNewBezier::IsSelected(PointPos pos) const
{
    for (SelPos s = m_selection.GetHeadPosition(); s; s = m_selection.GetNext(s))
        if (*s == pos)
            return true;
    return false;
}

// Serves as an iterator: gives the current selected position and moves it to the next. Once it is
// null, out is left unchanged.
void GNewBezier::NextSelected(SelPos& it, PointPos& out) const
{
    if (!it)
        return;
    out = *it;
    it = m_selection.GetNext(it);
}

void GNewBezier::ClearSelection()
{
    m_selection.RemoveAll();
    m_active = GPoint(0, 0, 0, kFullStrength);
}

// Counts anchors only and expects x0 <= x1 and y0 <= y1, borders included. last receives the final
// hit in chain order and is untouched when there is none. The two coinciding ends of a closed
// curve are counted separately.
uint32_t GNewBezier::CountNodesInRect(double x0, double y0, double x1, double y1, PointPos& last) const
{
    uint32_t n = 0, i = 0;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p), ++i) {
        const GPoint& q = **p;
        if (i % 3 == 0 && x0 <= q.x && q.x <= x1 && y0 <= q.y && q.y <= y1) {
            ++n;
            last = p;
        }
    }
    return n;
}

GLine::PointPos GNewBezier::FindSegmentNear(const GLine& line, const GPoint& p, double tol)
{
    GLine::PointPos head = line.GetHeadPosition();
    if (!head)
        return nullptr;
    // The distance to the line's first vertex is the bar that a segment has to beat. The first
    // segment in order that beats it is taken, not the nearest one, and its end vertex is
    // returned. tol only widens the box test.
    const double d0 = shapexf::Dist(p, **head);
    for (GLine::PointPos v = line.GetNextPosition(head); v; v = line.GetNextPosition(v)) {
        const GPoint& a = **line.GetPrevPosition(v);
        const GPoint& b = **v;
        if (!(std::fmin(a.x, b.x) - tol < p.x && p.x < std::fmax(a.x, b.x) + tol &&
              std::fmin(a.y, b.y) - tol < p.y && p.y < std::fmax(a.y, b.y) + tol))
            continue;
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double d = len > 0 ? std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len
                                 : shapexf::Dist(p, a);
        if (d < d0)
            return v;
    }
    return nullptr;
}

// ---------------------------------------------------------------- flattening

double GNewBezier::FlattenUnit() const
{
    // Flattening needs a positive, finite tolerance, so the shape's own unit is tried first, then
    // the domain's, and last a fixed 50.
    double unit = Unit();
    if (!(unit > 0.0) || !std::isfinite(unit))
        unit = Domain() ? Domain()->GetUnit() : 50.0;
    if (!(unit > 0.0) || !std::isfinite(unit))
        unit = 50.0;
    return unit;
}

void GNewBezier::FlattenSegment(GLine& line, const GPoint& P0, const GPoint& P1, const GPoint& P2,
                                const GPoint& P3) const
{
    std::vector<ShapeVertex> out;
    // Starts from the point already at the end of the line, so consecutive segments join without a
    // gap. That point is out[0], which is why the copying loop begins at 1.
    out.push_back(line.GetLastPoint() ? V(**line.GetLastPoint()) : V(P0));
    BezierGeometry::FlattenSegment(out, V(P0), V(P1), V(P2), V(P3), FlattenUnit(), true);
    line.ReservePoints(uint32_t(out.size()));
    for (size_t i = 1; i < out.size(); ++i)
        line.AddPointValue(P(out[i]));
}

// Needs at least one whole segment, that is four points, and gives null otherwise. The line
// belongs to the caller.
std::unique_ptr<GLine> GNewBezier::MakeOutline() const
{
    if (m_points.GetCount() < 4)
        return nullptr;
    const std::vector<PointPos> c = Chain();
    std::unique_ptr<GLine> line = NewOutlineLine();
    line->AddPointValue(**c[0]);
    size_t s = 0;
    // s stops at the last anchor that ends a whole segment. With 7 points it runs 0, 3 and ends at
    // 6; with 9 points it also ends at 6, and the two points after it add nothing to the outline.
    for (; s + 3 < c.size(); s += 3)
        FlattenSegment(*line, **c[s], **c[s + 1], **c[s + 2], **c[s + 3]);
    const GPoint& lastAnchor = **c[s];
    GPoint& last = **line->GetLastPoint();
    // Puts the exact anchor back if flattening ended slightly off it, so that the outline ends
    // where the curve does.
    if (!SameXYZ(last, lastAnchor))
        last = lastAnchor;
    line->SetClosed(IsClosed());
    return line;
}

// ---------------------------------------------------------------- transforms

template <typename F> void GNewBezier::ForEachPoint(F f)
{
    // The label point goes through the same transform as the curve points, so it keeps its place
    // relative to the shape.
    f(LabelPointRef());
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        f(**p);
}

void GNewBezier::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    ForEachPoint([&](GPoint& p) { shapexf::Translate(p, dx, dy, dz); });
    // A shift leaves the flattened outline's shape intact, so it is moved along rather than
    // rebuilt. Rotate does the same.
    MoveOutline(dx, dy, dz);
}

void GNewBezier::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    ForEachPoint([&](GPoint& p) { shapexf::Rotate(p, c, ca, sa); });
    RotateOutline(c, angle);
}

void GNewBezier::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (shapexf::NearZero(kx) && shapexf::NearZero(ky)))
        return;
    // The x shear is applied to all points before the y shear, which then works on the new x. With
    // c at the origin and both factors 1, (0, 1) becomes (1, 1) and then (1, 2); the reverse order
    // would give (1, 1).
    if (!shapexf::NearZero(kx))
        ForEachPoint([&](GPoint& p) { p.x += (p.y - c.y) * kx; });
    if (!shapexf::NearZero(ky))
        ForEachPoint([&](GPoint& p) { p.y += (p.x - c.x) * ky; });
    DropOutline();
    InvalidateBoxes();
}

void GNewBezier::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two equal points define no axis, so there is nothing to mirror about.
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    ForEachPoint([&](GPoint& p) { shapexf::Mirror(p, p1, p2); });
    // The cached group is mirrored in place instead of dropped, as a reflection keeps all lengths
    // and the flattening stays as fine as before.
    if (m_cache.Valid())
        m_cache.Group()->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

void GNewBezier::Scale(const GPoint& c, double sx, double sy)
{
    if (!Transformable() || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    ForEachPoint([&](GPoint& p) { shapexf::Scale(p, c, sx, sy); });
    // Scaling changes how far the flattened line strays from the curve, so the outline has to be
    // made again from the scaled control points.
    DropOutline();
    InvalidateBoxes();
}

void GNewBezier::SetUnit(double unit)
{
    StoreUnit(unit);
    // The unit sets the flattening tolerance through FlattenUnit, so an outline made with the old
    // value no longer fits.
    DropOutline();
}

// ---------------------------------------------------------------- end points

uint32_t GNewBezier::NearestAnchor(const std::vector<PointPos>& chain, const GPoint& p) const
{
    // The chain must not be empty, as index 0 is the first candidate. Only a strictly smaller
    // distance replaces it, so on an exact tie at a closed curve's seam index 0 wins over the last
    // one.
    uint32_t best = 0;
    for (uint32_t i = 3; i < chain.size(); i += 3)
        if (shapexf::Dist(**chain[i], p) < shapexf::Dist(**chain[best], p))
            best = i;
    return best;
}

void GNewBezier::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    if (m_points.IsEmpty())
        return;
    const GPoint& first = **m_points.GetHeadPosition();
    const GPoint& last = **m_points.GetTailPosition();
    // Mode 2, or path optimisation switched off, gives the ends in stored order. Otherwise an open
    // curve offers its nearer end as start, and a closed one uses the anchor nearest to ref as
    // both. The curve itself isn't altered; SetStartNear does that.
    if (mode != 2 && EnablePathOpt()) {
        if (!IsClosed()) {
            const bool lastNearer = shapexf::Dist(last, ref) <= shapexf::Dist(first, ref);
            start = lastNearer ? last : first;
            end = lastNearer ? first : last;
        } else {
            const std::vector<PointPos> c = Chain();
            start = end = **c[NearestAnchor(c, ref)];
        }
        return;
    }
    start = first;
    end = last;
}

void GNewBezier::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // Only reports the end points: the curve is not reversed, and the angle output is left as the
    // caller set it.
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

// Really reorders the points: an open curve is reversed when its tail is nearer to pt, and a
// closed one gets its seam moved to the nearest anchor.
void GNewBezier::SetStartNear(const GPoint& pt)
{
    if (m_points.IsEmpty())
        return;
    if (!IsClosed()) {
        if (shapexf::Dist(**m_points.GetTailPosition(), pt) < shapexf::Dist(**m_points.GetHeadPosition(), pt))
            Reverse();
        return;
    }
    const std::vector<PointPos> c = Chain();
    SetStartPoint(*c[NearestAnchor(c, pt)]);
}

// ---------------------------------------------------------------- hit tests

int GNewBezier::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* out) const
{
    if (!IsValid())
        return 0;
    if (flags & 1)
        return HitOutline(pt, tolerance, flags, out);
    double best = tolerance;
    uint32_t kind = 0;
    int result = 0;
    if ((flags & 2) && IsBoxValid()) {
        const GPoint c = CachedBox().Centre();
        const double d = shapexf::Dist(pt, c);
        if (d < best) {
            if (out) {
                out->x = c.x;
                out->y = c.y;
            }
            best = d;
            kind = 8;
            result = 1;
        }
    }
    if (flags & 4) {
        uint32_t i = 0;
        for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p), ++i) {
            const double d = shapexf::Dist(pt, **p);
            // The search ends at the first point closer than the current best, not at the closest
            // of all. A centre hit before it has already narrowed that limit.
            if (!(d < best))
                continue;
            const GPoint* hit = *p;
            uint32_t index = i;
            PointPos next = m_points.GetNext(p);
            // When an arriving handle sits on its anchor, the anchor is reported instead: index 5
            // on top of 6 is treated as 6. The handle comes first in the list and would otherwise
            // hide its anchor.
            if (next && PointsEqual(**next, **p) && (i + 1) % 3 == 0) {
                hit = *next;
                index = i + 1;
            }
            if (out)
                *out = *hit;
            best = d;
            kind = 4;
            // Anchors count as hits at once, handles only next to the active node. For another
            // handle flags is still 4 but the result is 0, so callers should go by the return
            // value.
            result = index % 3 == 0 ? 1 : IsActiveHandle(p, index);
            break;
        }
    }
    tolerance = best;
    flags = kind;
    return result;
}

// With bit 4 it only looks for an anchor within tol. With bit 1 it finds the first segment near p,
// moves p onto the curve and returns the segment's start. The outputs then allow a split there:
// P0, q0, r0, p form the left part and p, r1, q2, P3 the right.
GNewBezier::PointPos GNewBezier::HitCurve(GPoint& p, double tol, uint32_t kinds, GPoint& q0, GPoint& r0, GPoint& r1,
                                          GPoint& q2)
{
    const std::vector<PointPos> c = Chain();
    if (c.size() < 4)
        return nullptr;
    if (kinds & 4) {
        for (size_t i = 0; i < c.size(); i += 3)
            if (shapexf::Dist(**c[i], p) < tol)
                return c[i];
        return nullptr;
    }
    if (!(kinds & 1))
        return nullptr;
    size_t seg = c.size();
    for (size_t s = 0; s + 3 < c.size() && seg == c.size(); s += 3) {
        GLine temp;
        temp.AddPointValue(**c[s]);
        FlattenSegment(temp, **c[s], **c[s + 1], **c[s + 2], **c[s + 3]);
        if (temp.IsNearSegment(p, &tol))
            seg = s;
    }
    if (seg == c.size())
        return nullptr;
    const GPoint &P0 = **c[seg], &P1 = **c[seg + 1], &P2 = **c[seg + 2], &P3 = **c[seg + 3];
    GPoint Q0, Q1, Q2, R0, R1, S;
    // Evaluates the cubic by repeated interpolation and leaves the intermediate points in the
    // captured variables, which become the outputs. At t = 0.5, S is (P0 + 3 P1 + 3 P2 + P3) / 8.
    // Distances are taken with z set to 0 on the curve point.
    auto eval = [&](double t) {
        auto lerp = [t](const GPoint& a, const GPoint& b) {
            return GPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0, kFullStrength);
        };
        Q0 = lerp(P0, P1);
        Q1 = lerp(P1, P2);
        Q2 = lerp(P2, P3);
        R0 = lerp(Q0, Q1);
        R1 = lerp(Q1, Q2);
        S = lerp(R0, R1);
        return shapexf::Dist(S, p);
    };
    // A coarse scan at t = 0.01 to 0.99 picks the neighbourhood first, because a curve may have
    // several local minima and the fine search below would settle in whichever it met.
    double bestT = 0.01, bestD = 1000000.0;
    for (int k = 1; k < 100; ++k) {
        const double t = k * 0.01, d = eval(t);
        if (d < bestD) {
            bestD = d;
            bestT = t;
        }
    }
    // Starts one sample past the best and walks back across it, so a best of 0.37 begins at 0.38.
    // Whenever the distance stops falling, the direction flips and the step goes from 0.001 to
    // 0.0001 and so on.
    double t = bestT + 0.01, step = -0.001, prev = eval(t);
    // The step shrinks tenfold at every turn, so this ends after a few hundred steps.
    for (int guard = 0; std::fabs(step) > 1e-8 && guard < 100000; ++guard) {
        t += step;
        const double d = eval(t);
        if (!(d < prev))
            step *= -0.1;
        prev = d;
    }
    eval(t);
    p = S;
    q0 = Q0;
    r0 = R0;
    r1 = R1;
    q2 = Q2;
    return c[seg];
}

int GNewBezier::HitTestNodes(const GPoint& pt, double& tolerance, uint32_t& kinds, GPoint* out,
                             PointPos& segmentStart)
{
    if (!IsValid())
        return 0;
    const std::vector<PointPos> c = Chain();
    // Curve hits take precedence over points: the points are tried only if bit 4 is set too and no
    // segment was hit. With fewer than four points a curve request ends here, leaving kinds
    // unchanged.
    if (kinds & 1) {
        if (c.size() < 4)
            return 0;
        for (size_t s = 0; s + 3 < c.size(); s += 3) {
            GLine temp;
            temp.AddPointValue(**c[s]);
            FlattenSegment(temp, **c[s], **c[s + 1], **c[s + 2], **c[s + 3]);
            // Each segment gets its own copy, so a miss on one cannot narrow the test for the
            // next, and the caller's tolerance stays as it was after a curve hit.
            double tol = tolerance;
            uint32_t k = 13;
            if (temp.HitTest(pt, tol, k, out)) {
                kinds = k;
                segmentStart = c[s];
                return 1;
            }
        }
    }
    uint32_t kind = 0;
    int result = 0;
    if (kinds & 4) {
        for (size_t i = 0; i < c.size(); ++i) {
            const double d = shapexf::Dist(pt, **c[i]);
            if (d < tolerance) {
                if (out)
                    *out = **c[i];
                tolerance = d;
                kind = 4;
                result = i % 3 == 0 ? 1 : IsActiveHandle(c[i], uint32_t(i));
                break;
            }
        }
    }
    // Without a hit kinds becomes 0. segmentStart is written only for curve hits, so it says
    // nothing after a point hit.
    kinds = kind;
    return result;
}

// ---------------------------------------------------------------- handles

void GNewBezier::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                             uint32_t colour, const double query[4])
{
    if (!IsValid() || mode == 0 || !dc)
        return;
    const double x0 = query ? query[0] : 0, y0 = query ? query[1] : 0;
    const double x1 = query ? query[2] : 0, y1 = query ? query[3] : 0;
    const bool hasRect = x1 - x0 != 0 || y1 - y0 != 0;
    // Drawing with a query rectangle also rebuilds the selection. The old one is cleared before
    // the visibility test, so a curve out of view ends up with nothing selected.
    if (hasRect)
        m_selection.RemoveAll();
    GBox box;
    GetBoundRect(box);
    // The scale is given in thousandths, so 1000 means a factor of 1.
    const shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!IsBoxValid() || !view.Sees(box.min.x, box.min.y, box.max.x, box.max.y) || !Owner())
        return;
    const ColorRef inv = shapedev::Inverse(colour);
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Solid, 0, inv});
    const Brush oldBrush = dc->selectBrush(Brush{false, inv});
    auto inRect = [&](const GPoint& p) {
        return std::fmin(x0, x1) <= p.x && p.x <= std::fmax(x0, x1) && std::fmin(y0, y1) <= p.y &&
               p.y <= std::fmax(y0, y1);
    };
    auto square = [&](const GPoint& p, int32_t half) {
        const int32_t X = view.X(p.x), Y = view.Y(p.y);
        dc->rectangle(X - half, Y - half, X + half, Y + half);
    };
    auto fill = [&](const GPoint& p, int32_t half) {
        const int32_t X = view.X(p.x), Y = view.Y(p.y);
        dc->fillRect(DevRect{X - half, Y - half, X + half, Y + half}, inv);
    };
    const std::vector<PointPos> c = Chain();
    if (!c.empty()) {
        square(**c[0], 4);
        // Beyond the start mark, nodes are shown and picked only while the owner has at most one
        // selected shape; mode 1 also limits the drawing to the start node.
        if (Owner()->SelectedCount() <= 1) {
            if (hasRect && inRect(**c[0])) {
                fill(**c[0], 6);
                m_selection.AddTail(c[0]);
            }
            if (mode != 1) {
                int32_t lx = view.X((*c[0])->x), ly = view.Y((*c[0])->y);
                for (size_t i = 3; i < c.size(); i += 3) {
                    const int32_t X = view.X((*c[i])->x), Y = view.Y((*c[i])->y);
                    // Anchors less than 3 pixels on both axes from the last one drawn are passed
                    // over to keep the marks legible. They skip the rectangle test below as well.
                    if (std::abs(X - lx) < 3 && std::abs(Y - ly) < 3)
                        continue;
                    square(**c[i], 2);
                    lx = X;
                    ly = Y;
                    if (hasRect && inRect(**c[i])) {
                        fill(**c[i], 4);
                        m_selection.AddTail(c[i]);
                    }
                }
                // Without a rectangle the selection from an earlier call still stands, and its
                // nodes are filled again.
                if (!hasRect)
                    for (SelPos s = m_selection.GetHeadPosition(); s; s = m_selection.GetNext(s))
                        fill(***s, 4);
            }
        }
    }
    // The context's own brush and pen are put back, since the caller goes on drawing with it.
    dc->selectBrush(oldBrush);
    dc->selectPen(oldPen);
}

// Draws the same node squares as DrawHandles but with a fixed pen and no rectangle, and leaves the
// selection alone.
void GNewBezier::DrawNodeMarks(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                               int32_t mode)
{
    if (!IsValid() || !dc || !Owner())
        return;
    GBox box;
    GetBoundRect(box);
    const shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!IsBoxValid() || !view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    const std::vector<PointPos> c = Chain();
    if (c.empty())
        return;
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Solid, 0, 0});
    int32_t lx = view.X((*c[0])->x), ly = view.Y((*c[0])->y);
    dc->rectangle(lx - 4, ly - 4, lx + 4, ly + 4);
    if (Owner()->SelectedCount() <= 1 && mode != 1) {
        for (size_t i = 3; i < c.size(); i += 3) {
            const int32_t X = view.X((*c[i])->x), Y = view.Y((*c[i])->y);
            if (std::abs(X - lx) <= 2 && std::abs(Y - ly) <= 2)
                continue;
            dc->rectangle(X - 2, Y - 2, X + 2, Y + 2);
            lx = X;
            ly = Y;
        }
    }
    dc->selectPen(oldPen);
}

void GNewBezier::DrawEditHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                                 int32_t mode, uint32_t colour, const GPoint& P)
{
    // Reset before any early return, so a call that draws nothing also leaves no active node for
    // IsActiveHandle to match.
    m_active = GPoint(0, 0, 0, 1000);
    if (!IsValid() || mode == 0 || !dc)
        return;
    GBox box;
    GetBoundRect(box);
    const shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!IsBoxValid() || !view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    const std::vector<PointPos> c = Chain();
    if (c.empty())
        return;
    const ColorRef inv = shapedev::Inverse(colour);
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Dash, 1, inv});
    const Brush oldBrush = dc->selectBrush(Brush{false, inv});
    auto X = [&](size_t i) { return view.X((*c[i])->x); };
    auto Y = [&](size_t i) { return view.Y((*c[i])->y); };
    auto square = [&](size_t i, int32_t half) { dc->rectangle(X(i) - half, Y(i) - half, X(i) + half, Y(i) + half); };
    auto fill = [&](size_t i, int32_t half) {
        dc->fillRect(DevRect{X(i) - half, Y(i) - half, X(i) + half, Y(i) + half}, inv);
    };
    auto handle = [&](size_t h, size_t anchor) {
        // Lets callers ask for handles beyond the end of the chain, as happens at the last anchor,
        // where i + 1 and i + 2 don't exist.
        if (h >= c.size())
            return;
        square(h, 2);
        dc->moveTo(X(anchor), Y(anchor));
        dc->lineTo(X(h), Y(h));
    };
    const bool edit = mode == 4;
    if (edit && SameXYZ(**c[0], P)) {
        fill(0, 5);
        m_active = **c[0];
    } else {
        square(0, 4);
    }
    // The first handle belongs to the segment between anchors 0 and 3, so it is shown when either
    // of them is the edited node.
    if (edit && (SameXYZ(**c[0], P) || (c.size() > 3 && SameXYZ(**c[3], P))))
        handle(1, 0);
    if (mode != 1) {
        int32_t lx = X(0), ly = Y(0);
        for (size_t i = 1; i < c.size(); ++i) {
            const bool anchor = i % 3 == 0;
            if (!edit && !anchor)
                continue;
            if (std::abs(X(i) - lx) < 3 && std::abs(Y(i) - ly) < 3)
                continue;
            lx = X(i);
            ly = Y(i);
            if (!anchor)
                continue;
            square(i, 2);
            // For anchor 3 this draws handle 2 to 3, 1 to 0, 4 to 3 and 5 to 6, the handles of
            // both adjoining segments, which are the ones IsActiveHandle accepts. i is at least 3
            // here, so i - 3 cannot wrap below zero.
            if (edit && SameXYZ(**c[i], P)) {
                m_active = **c[i];
                fill(i, 3);
                handle(i - 1, i);
                handle(i - 2, i - 3);
                handle(i + 1, i);
                handle(i + 2, i + 3 < c.size() ? i + 3 : i);
            }
        }
    }
    dc->selectBrush(oldBrush);
    dc->selectPen(oldPen);
}
