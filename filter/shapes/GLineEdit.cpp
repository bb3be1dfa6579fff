#include "GLine.h"

#include <cmath>
#include <vector>

#include "filter/core/GGroup.h"
#include "PolylineGeometry.h"

namespace {
bool Approx(double a, double b) { return std::fabs(a - b) <= 1e-5; }
} // namespace

void GLine::ExtendBox(const GPoint& p)
{
    if (!IsBoxValid())
        return;
    if (Owner())
        Owner()->InvalidateBox();
    GBox b = CachedBox();
    if (p.x < b.min.x) b.min.x = p.x;
    if (p.y < b.min.y) b.min.y = p.y;
    if (p.x > b.max.x) b.max.x = p.x;
    if (p.y > b.max.y) b.max.y = p.y;
    StoreBox(b);
    m_lowest = m_highest = nullptr;
}

void GLine::ReevaluateClosure()
{
    if (m_points.IsEmpty())
        return;
    SetClosed(PointsEqual(**m_points.GetHeadPosition(), **m_points.GetTailPosition()) ? 1 : 0);
}

void GLine::DropDerived()
{
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
    m_lowest = m_highest = nullptr;
    DropPattern();
}

GPoint* GLine::NewPoint(const GPoint& p)
{
    return new (m_pointStore.Allocate()) GPoint(p);
}

void GLine::FreePoint(GPoint* p)
{
    if (!p)
        return;
    if (m_heapPoints > 0 && !m_pointStore.Owns(p)) {
        --m_heapPoints;
        delete p;
    } else {
        m_pointStore.Free(p);
    }
}

void GLine::ReservePoints(uint32_t n)
{
    m_points.Reserve(n);
    m_pointStore.Reserve(n);
}

GLine::PointPos GLine::AddPointValue(const GPoint& p)
{
    PointPos pos = AddPoint(NewPoint(p));
    --m_heapPoints;
    return pos;
}

GLine::PointPos GLine::AddPoint(GPoint* p)
{
    if (!p)
        return nullptr;
    ++m_heapPoints;
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    if (m_workMethod == 0) {
        if (!m_points.IsEmpty() && PointsEqual(*p, **m_points.GetHeadPosition()))
            SetClosed(1);
        else
            SetClosed(0);
    }
    return m_points.AddTail(p);
}

GLine::PointPos GLine::AddHead(GPoint* p)
{
    if (!p)
        return nullptr;
    ++m_heapPoints;
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return m_points.AddHead(p);
}

GLine::PointPos GLine::InsertBefore(PointPos pos, GPoint* p)
{
    if (!p)
        return nullptr;
    ++m_heapPoints;
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return m_points.InsertBefore(pos, p);
}

GLine::PointPos GLine::InsertAfter(PointPos pos, GPoint* p)
{
    if (!p)
        return nullptr;
    ++m_heapPoints;
    ExtendBox(*p);
    StoreLabelPoint(LabelPointRef(), 0);
    return m_points.InsertAfter(pos, p);
}

void GLine::RemoveTail()
{
    PointPos t = m_points.GetTailPosition();
    if (t) {
        m_handles.RemoveAll();
        FreePoint(*t);
        m_points.RemoveAt(t);
        ReevaluateClosure();
    }
    DropDerived();
}

GLine::PointPos GLine::RemoveAt(PointPos pos)
{
    if (!pos || !*pos)
        return nullptr;
    m_handles.RemoveAll();
    FreePoint(*pos);
    *pos = nullptr;
    DropDerived();
    PointPos next = m_points.RemoveAt(pos);
    ReevaluateClosure();
    return next;
}

void GLine::RemoveAllPoints()
{
    m_handles.RemoveAll();
    // Points from the line's storage go with it; only those from new are deleted one by one.
    if (m_heapPoints > 0) {
        for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
            if (!m_pointStore.Owns(*p))
                delete *p;
    }
    m_heapPoints = 0;
    m_points.RemoveAll();
    m_pointStore.Release();
    DropDerived();
}

void GLine::Reverse()
{
    if (m_workMethod != 0)
        return;
    auto reverseList = [](PointList& list) {
        std::vector<GPoint*> ptrs;
        for (PointPos p = list.GetHeadPosition(); p; p = list.GetNext(p))
            ptrs.push_back(*p);
        size_t i = ptrs.size();
        for (PointPos p = list.GetHeadPosition(); p; p = list.GetNext(p))
            *p = ptrs[--i];
    };
    reverseList(m_points);
    if (m_lineType == 3 || m_lineType == 4) {
        reverseList(m_pattern);
        for (PointPos p = m_pattern.GetHeadPosition(); p; p = m_pattern.GetNext(p))
            (*p)->strength = 10000 - ((*p)->strength > 10000 ? 10000 : (*p)->strength);
    }
    m_lowest = m_highest = nullptr;
}

void GLine::SetStartAt(GPoint* target)
{
    if (m_workMethod != 0 || !IsClosed() || m_points.GetCount() < 2 || !target)
        return;
    std::vector<GPoint*> ptrs;
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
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
    for (PointPos p = m_points.GetHeadPosition(); p; p = m_points.GetNext(p))
        *p = order[i++];
    m_lowest = m_highest = nullptr;
}

void GLine::SetStartAtTurn(bool sameTurn)
{
    const bool o = IsCounterClockwise();
    PointPos first = m_points.GetHeadPosition();
    PointPos second = first ? m_points.GetNext(first) : nullptr;
    PointPos last = m_points.GetTailPosition();
    PointPos beforeLast = last ? m_points.GetPrev(last) : nullptr;
    if (!second || !beforeLast)
        return;
    bool t = IsCounterClockwiseTurn(*beforeLast, *first, *second);
    if ((sameTurn && t == o) || (!sameTurn && t != o))
        return;
    PointPos prev = first;
    for (PointPos v = second; v; prev = v, v = m_points.GetNext(v)) {
        PointPos next = m_points.GetNext(v);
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

void GLine::RemoveCollinear()
{
    PointPos prev = m_points.GetHeadPosition();
    PointPos mid = prev ? m_points.GetNext(prev) : nullptr;
    PointPos next = mid ? m_points.GetNext(mid) : nullptr;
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
        next = m_points.GetNext(mid);
    }
}

GLine::PointPos GLine::IsNearSegment(const GPoint& p, const double* tolerance) const
{
    if (!tolerance)
        return nullptr;
    const double tol = *tolerance;
    for (PointPos a = m_points.GetHeadPosition(); a; a = m_points.GetNext(a)) {
        PointPos b = m_points.GetNext(a);
        if (!b)
            break;
        if (!*a || !*b)
            continue;
        const GPoint& A = **a;
        const GPoint& B = **b;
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
    if (m_lineType != 0 && m_lineType != 3 && m_lineType != 4)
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
    for (auto h = m_handles.GetHeadPosition(); h; h = m_handles.GetNext(h))
        if (*h && **h == p)
            return true;
    return false;
}
