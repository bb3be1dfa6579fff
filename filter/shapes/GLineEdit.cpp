/*
 * Edits a line's points, answers geometric questions about them and keeps the values derived from
 * them in step. Points live either in a packed array or in a list of separately stored points, and
 * Unpack moves the first form into the second. Appending by value stays packed while the list is
 * empty and the point fits; adding by pointer goes to the list. Adding extends the cached box,
 * while removal discards box, label point, extremes and pattern through DropDerived.
 */
#include "GLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "filter/core/GGroup.h"
#include "PolylineGeometry.h"

namespace {
bool Approx(double a, double b) { return std::fabs(a - b) <= 1e-5; }
} // namespace

void GLine::ExtendBox(const GPoint& p)
{
    ExtendBox(&p, 1);
}

// Grows a valid cached box instead of measuring the line again. It can only widen, so a removal
// has to invalidate it. An invalid box is left alone, because the new points alone would not cover
// the older ones.
void GLine::ExtendBox(const GPoint* points, uint32_t n)
{
    if (!IsBoxValid())
        return;
    if (Owner())
        Owner()->InvalidateBox();
    GBox b = CachedBox();
    for (uint32_t i = 0; i < n; ++i) {
        const GPoint& p = points[i];
        if (p.x < b.min.x) b.min.x = p.x;
        if (p.y < b.min.y) b.min.y = p.y;
        if (p.x > b.max.x) b.max.x = p.x;
        if (p.y > b.max.y) b.max.y = p.y;
    }
    StoreBox(b);
    ForgetExtremes();
}

// Compares the end points under whatever work method is set, unlike NoteAppended, which touches
// the flag for paths only. On an empty line the flag keeps its last value.
void GLine::ReevaluateClosure()
{
    GPoint head, tail;
    if (!GetHeadPoint(head) || !GetTailPoint(tail))
        return;
    SetClosed(PointsEqual(head, tail) ? 1 : 0);
}

void GLine::DropDerived()
{
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
    ForgetExtremes();
    DropPattern();
}

GPoint* GLine::NewPoint(const GPoint& p)
{
    return Nodes().store.Make(p);
}

void GLine::FreePoint(GPoint* p)
{
    Nodes().store.Free(p);
}

void GLine::ReservePoints(uint32_t n)
{
    if (ListView().IsEmpty()) {
        m_packed.Reserve(n);
        return;
    }
    Nodes().list.Reserve(n);
    Nodes().store.Reserve(n);
}

void GLine::CompactPoints() { m_packed.Shrink(); }

// Copies the packed values into stored points in the same order, then releases the array, so the
// points exist in one form at a time.
void GLine::Unpack() const
{
    const uint32_t n = m_packed.Count();
    if (n) {
        Listing& l = Nodes();
        l.list.Reserve(n);
        l.store.Reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            l.list.AddTail(l.store.Make(m_packed.At(i)));
    }
    m_packed.Release();
}

bool GLine::GetHeadPoint(GPoint& out) const
{
    if (IsPacked())
        out = m_packed.At(0);
    else if (!ListView().IsEmpty())
        out = **ListView().GetHeadPosition();
    else
        return false;
    return true;
}

bool GLine::GetTailPoint(GPoint& out) const
{
    if (IsPacked())
        out = m_packed.At(m_packed.Count() - 1);
    else if (!ListView().IsEmpty())
        out = **ListView().GetTailPosition();
    else
        return false;
    return true;
}

void GLine::NoteAppended(const GPoint& p)
{
    ExtendBox(p);
    StoreLabelPoint(LabelPointRef(), 0);
    GPoint head;
    // This runs before p is stored, so the first point of an empty path finds no head and leaves
    // it open. A later point equal to the head closes the path, and one that differs opens it
    // again.
    if (m_workMethod == LineWorkMethod::Path)
        SetClosed(GetHeadPoint(head) && PointsEqual(p, head) ? 1 : 0);
}

void GLine::AddPointValue(const GPoint& p)
{
    if (ListView().IsEmpty() && SPackedPoints::Fits(p)) {
        NoteAppended(p);
        m_packed.Append(p);
        return;
    }
    Append(NewPoint(p));
}

void GLine::AddPointValues(const GPoint* points, uint32_t n)
{
    // A path's closure follows every point: those go one by one.
    bool packed = ListView().IsEmpty() && m_workMethod != LineWorkMethod::Path;
    // One point that does not fit sends the whole batch through AddPointValue. There the points
    // before it are still packed, while those after it join the list, which is no longer empty.
    for (uint32_t i = 0; i < n && packed; ++i) packed = SPackedPoints::Fits(points[i]);
    if (!packed || n == 0) {
        for (uint32_t i = 0; i < n; ++i) AddPointValue(points[i]);
        return;
    }
    ExtendBox(points, n);
    StoreLabelPoint(LabelPointRef(), 0);
    m_packed.Append(points, n);
}

GLine::PointPos GLine::AddPoint(GPoint* p)
{
    if (!p)
        return nullptr;
    Adopt(p);
    return Append(p);
}

GLine::PointPos GLine::Append(GPoint* p)
{
    NoteAppended(*p);
    return Points().AddTail(p);
}

// The closed flag is not recomputed for a new head, so a caller that changes the start sets it
// afterwards, as Explode does with a lead-in.
GLine::PointPos GLine::AddHead(GPoint* p)
{
    if (!p)
        return nullptr;
    Adopt(p);
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return Points().AddHead(p);
}

GLine::PointPos GLine::InsertBefore(PointPos pos, GPoint* p)
{
    if (!p)
        return nullptr;
    Adopt(p);
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return Points().InsertBefore(pos, p);
}

GLine::PointPos GLine::InsertAfter(PointPos pos, GPoint* p)
{
    if (!p)
        return nullptr;
    Adopt(p);
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return Points().InsertAfter(pos, p);
}

void GLine::RemoveTail()
{
    PointPos t = Points().GetTailPosition();
    if (t) {
        // Handles hold list positions, as IsSelectedVertex shows, so they are cleared before the
        // position goes. The point is freed while the list entry still leads to it.
        ClearHandles();
        FreePoint(*t);
        Points().RemoveAt(t);
        ReevaluateClosure();
    }
    DropDerived();
}

GLine::PointPos GLine::RemoveAt(PointPos pos)
{
    if (!pos || !*pos)
        return nullptr;
    ClearHandles();
    FreePoint(*pos);
    *pos = nullptr;
    DropDerived();
    PointPos next = Points().RemoveAt(pos);
    ReevaluateClosure();
    return next;
}

void GLine::RemoveAllPoints()
{
    m_packed.Release();
    if (m_nodes) {
        Listing& n = *m_nodes;
        // Cleared from the outside in: handles refer to list positions, and the list refers to
        // points held by the store.
        n.handles.RemoveAll();
        n.list.RemoveAll();
        n.store.Release();
    }
    DropDerived();
}

void GLine::Reverse()
{
    if (m_workMethod != LineWorkMethod::Path)
        return;
    auto reverseList = [](PointList& list) {
        std::vector<GPoint*> ptrs;
        for (PointPos p = list.GetHeadPosition(); p; p = list.GetNext(p))
            ptrs.push_back(*p);
        size_t i = ptrs.size();
        for (PointPos p = list.GetHeadPosition(); p; p = list.GetNext(p))
            *p = ptrs[--i];
    };
    reverseList(Points());
    if (HasPattern(m_lineType)) {
        reverseList(Nodes().pattern);
        // Strength is mirrored along with the order: 0 becomes kFullStrength and kFullStrength
        // becomes 0. The min caps larger values, so the subtraction cannot go below zero.
        for (PointPos p = Nodes().pattern.GetHeadPosition(); p; p = Nodes().pattern.GetNext(p))
            (*p)->strength = kFullStrength - std::min((*p)->strength, kFullStrength);
    }
    ForgetExtremes();
}

// Rotates a closed path so that target comes first. With p0 p1 p2 p3, where p3 repeats p0, and
// target p2, k is 2 and the list becomes p2 p0 p1 p3, with p3 overwritten by p2's values. The
// point count and the points' addresses stay the same.
void GLine::SetStartAt(GPoint* target)
{
    if (m_workMethod != LineWorkMethod::Path || !IsClosed() || Points().GetCount() < 2 || !target)
        return;
    std::vector<GPoint*> ptrs;
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p))
        ptrs.push_back(*p);
    const size_t n = ptrs.size();
    if (ptrs[0] == target)
        return;
    size_t k = n;
    for (size_t i = 0; i + 1 < n; ++i)
        if (ptrs[i] == target)
            k = i;
    if (k == n)
        return;
    // pk .. p(n-2), p0 .. p(k-1), then the old closing point made a copy of pk.
    std::vector<GPoint*> order;
    for (size_t i = k; i + 1 < n; ++i)
        order.push_back(ptrs[i]);
    for (size_t i = 0; i < k; ++i)
        order.push_back(ptrs[i]);
    GPoint* closing = ptrs[n - 1];
    *closing = *ptrs[k];
    order.push_back(closing);
    size_t i = 0;
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p))
        *p = order[i++];
    ForgetExtremes();
}

// Moves the start to a corner that turns with the contour (sameTurn) or against it. The present
// start is tested first, with the point before the closing one as its predecessor, and is kept if
// it qualifies. A square has no corner turning against it, so with sameTurn false the search ends
// without a change.
void GLine::SetStartAtTurn(bool sameTurn)
{
    const bool o = IsCounterClockwise();
    PointPos first = Points().GetHeadPosition();
    PointPos second = first ? Points().GetNext(first) : nullptr;
    PointPos last = Points().GetTailPosition();
    PointPos beforeLast = last ? Points().GetPrev(last) : nullptr;
    if (!second || !beforeLast)
        return;
    bool t = IsCounterClockwiseTurn(*beforeLast, *first, *second);
    if ((sameTurn && t == o) || (!sameTurn && t != o))
        return;
    PointPos prev = first;
    for (PointPos v = second; v; prev = v, v = Points().GetNext(v)) {
        PointPos next = Points().GetNext(v);
        if (!next)
            return;
        bool turn = IsCounterClockwiseTurn(*prev, *v, *next);
        if ((sameTurn && turn == o) || (!sameTurn && turn != o)) {
            if (IsClosed())
                SetStartAt(*v);
            return;
        }
    }
}

// Drops a middle point when the slopes on both sides agree to 1e-5. For (0,0), (1,1), (2,2) both
// slopes are 1, so (1,1) goes and prev stays as the base for the next test. A vertical step
// divides by zero, gives a non-finite slope and keeps its point.
void GLine::RemoveCollinear()
{
    PointPos prev = Points().GetHeadPosition();
    PointPos mid = prev ? Points().GetNext(prev) : nullptr;
    PointPos next = mid ? Points().GetNext(mid) : nullptr;
    while (prev && mid && next) {
        const GPoint& a = **prev;
        const GPoint& b = **mid;
        const GPoint& c = **next;
        double s1 = (b.y - a.y) / (b.x - a.x);
        double s2 = (c.y - b.y) / (c.x - b.x);
        if (std::isfinite(s1) && std::isfinite(s2) && Approx(s1, s2))
            RemoveAt(mid);
        else
            prev = mid;
        mid = next;
        next = Points().GetNext(mid);
    }
}

GLine::PointPos GLine::IsNearSegment(const GPoint& p, const double* tolerance) const
{
    if (!tolerance)
        return nullptr;
    const double tol = *tolerance;
    for (PointPos a = Points().GetHeadPosition(); a; a = Points().GetNext(a)) {
        PointPos b = Points().GetNext(a);
        if (!b)
            break;
        if (!*a || !*b)
            continue;
        const GPoint& A = **a;
        const GPoint& B = **b;
        // The distance below is to the endless line through A and B, so this box, widened by tol,
        // keeps hits near the segment. With A (0,0), B (10,0) and tol 2, the point (13,0) lies on
        // that line but fails 13 < 12, while (5,1) passes with distance 10 / 10 = 1.
        if (!(std::fmin(A.x, B.x) - tol < p.x && p.x < std::fmax(A.x, B.x) + tol &&
              std::fmin(A.y, B.y) - tol < p.y && p.y < std::fmax(A.y, B.y) + tol))
            continue;
        double len = std::sqrt((A.x - B.x) * (A.x - B.x) + (B.y - A.y) * (B.y - A.y));
        if (len == 0)
            continue;
        double d = std::fabs((B.y - A.y) * (p.x - A.x) + (A.x - B.x) * (p.y - A.y)) / len;
        if (d < tol)
            return a;
    }
    return nullptr;
}

bool GLine::IsStraight() const { return PolylineGeometry::IsStraight(Vertices(), Unit()); }
bool GLine::IsCounterClockwise() const { return PolylineGeometry::IsCounterClockwise(Vertices()); }

bool GLine::IsCounterClockwiseTurn(const GPoint* a, const GPoint* b, const GPoint* c)
{
    if (!a || !b || !c)
        return false;
    return PolylineGeometry::IsCounterClockwiseTurn(ShapeVertex(a->x, a->y), ShapeVertex(b->x, b->y),
                                                    ShapeVertex(c->x, c->y));
}

double GLine::GetArea() const
{
    if (m_lineType != LineTypeCode::Solid && !HasPattern(m_lineType))
        return 0.0;
    return PolylineGeometry::Area(Vertices());
}

double GLine::GetLength() const { return PolylineGeometry::Length(Vertices()); }

double GLine::AngleAt(const GPoint& a, const GPoint& v, const GPoint& b)
{
    return PolylineGeometry::AngleAt(ShapeVertex(a.x, a.y), ShapeVertex(v.x, v.y), ShapeVertex(b.x, b.y));
}

bool GLine::IsSelectedVertex(const GPoint* p) const
{
    if (!m_nodes)
        return false;
    for (auto h = m_nodes->handles.GetHeadPosition(); h; h = m_nodes->handles.GetNext(h))
        if (*h && **h == p)
            return true;
    return false;
}
