/*
 * Answers geometric queries on a polyline and picks the vertex and direction a path should start
 * with. GetBoundRect fills the cached box and, while walking positions, the lowest and highest
 * entries. The crossing tests and the box test for lines that are not solid start from that box.
 * GetEndPoints only reports a start and end, whereas OrientFrom and SetStartNear may reverse the
 * stored points or move their start, so positions and coordinates read before such a call must not
 * be relied on afterwards. For closed lines, OrientFrom tries both directions and undoes the
 * reversal when the first one wins.
 */
#include "GLine.h"

#include <cmath>
#include <vector>

#include "filter/core/GGroup.h"
#include "PolylineGeometry.h"
#include "filter/core/SPointList.h"
#include "filter/platform/FilterAngles.h"

namespace {
double Dist(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Dir(const GPoint& from, const GPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }
// Since atan2 gives -pi to pi, negative results are lifted by a full turn so that ranges can be
// tested without a sign change. Straight down is -pi/2 from Dir and 3*pi/2 here.
double Dir2Pi(const GPoint& from, const GPoint& to)
{
    double a = Dir(from, to);
    return a < 0 ? a + kTwoPi : a;
}

// The line's points in order; nearest receives the index of the first one nearest to ref.
std::vector<GLine::PointPos> PointsWithNearest(const GLine& line, const GPoint& ref, size_t& nearest)
{
    std::vector<GLine::PointPos> v;
    for (GLine::PointPos p = line.GetHeadPosition(); p; p = line.GetNextPosition(p))
        v.push_back(p);
    // An empty line leaves nearest at 0 with nothing to index, so callers must make sure that the
    // line has a point before they use v[nearest].
    nearest = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (Dist(**v[i], ref) < Dist(**v[nearest], ref))
            nearest = i;
    return v;
}
} // namespace

// Measures once and then serves the stored box until it is invalidated. The unpacked branch also
// records the lowest and highest entries, which is why GetLowestPoint and GetHighestPoint call it.
void GLine::GetBoundRect(GBox& box) const
{
    if (IsBoxValid()) {
        box = CachedBox();
        return;
    }
    GPoint first;
    // Without a point there is nothing to measure, so the box already in the cache is stored again
    // and returned unchanged.
    if (!GetHeadPoint(first)) {
        StoreBox(CachedBox());
        box = CachedBox();
        return;
    }
    GBox b(first, first);
    if (IsPacked()) {
        // No positions to remember: GetLowestPoint and GetHighestPoint unpack and ask again.
        ForgetExtremes();
        ForEachXY([&](double x, double y) {
            if (x < b.min.x) b.min.x = x;
            if (y < b.min.y) b.min.y = y;
            if (x > b.max.x) b.max.x = x;
            if (y > b.max.y) b.max.y = y;
        });
    } else {
        Listing& l = Nodes();
        PointPos head = l.list.GetHeadPosition();
        // Both extremes start at the head and are replaced only on a strict comparison, so among
        // entries of equal y the first in stored order is kept.
        l.lowest = l.highest = head;
        for (PointPos p = l.list.GetNext(head); p; p = l.list.GetNext(p)) {
            const GPoint& q = **p;
            if (q.x < b.min.x) b.min.x = q.x;
            if (q.y < b.min.y) b.min.y = q.y;
            if (q.x > b.max.x) b.max.x = q.x;
            if (q.y > b.max.y) b.max.y = q.y;
            if (q.y < (*l.lowest)->y) l.lowest = p;
            if (q.y > (*l.highest)->y) l.highest = p;
        }
    }
    // Leads can reach beyond the polyline itself, so the points of both lead paths widen the box
    // as well.
    if (m_lead.head_lead || m_lead.tail_lead) {
        SPointList in, out;
        // Building the leads may move a closed line's start to a corner: the one
        // change that measuring makes to the line itself. The moved start is the
        // stored point order that WriteFlat and the project file write later, so
        // it stays a change of the line, not of a cache.
        const_cast<GLine*>(this)->BuildLeadPaths(in, out, nullptr, false);
        for (SPointList* l : {&in, &out})
            for (auto p = l->GetHeadPosition(); p; p = l->GetNext(p)) {
                const GPoint& q = *p;
                if (q.x < b.min.x) b.min.x = q.x;
                if (q.y < b.min.y) b.min.y = q.y;
                if (q.x > b.max.x) b.max.x = q.x;
                if (q.y > b.max.y) b.max.y = q.y;
            }
        in.RemoveAll();
        out.RemoveAll();
        // Moving the start to a corner may have changed the extreme entries.
        ForgetExtremes();
    }
    StoreBox(b);
    box = b;
}

// Unpacking comes first, because only the position-walking branch of GetBoundRect records an
// entry. The box must then be invalidated, or GetBoundRect would return the cached one early and
// leave the entry unset.
GLine::PointPos GLine::GetLowestPoint()
{
    Points(); // positions from here on
    if (!Nodes().lowest) {
        InvalidateBox();
        GBox b;
        GetBoundRect(b);
    }
    return Nodes().lowest;
}

GLine::PointPos GLine::GetHighestPoint()
{
    Points(); // positions from here on
    if (!Nodes().highest) {
        InvalidateBox();
        GBox b;
        GetBoundRect(b);
    }
    return Nodes().highest;
}

// Reports where a path would start and end without changing the line. An empty line leaves start
// and end as the caller set them. With mode 2 or with any lead the stored order is binding and ref
// plays no part.
void GLine::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    PointPos head = Points().GetHeadPosition();
    if (!head)
        return;
    PointPos tail = Points().GetTailPosition();
    if (mode == 2 || m_lead.head_lead || m_lead.tail_lead) {
        start = **head;
        end = **tail;
        return;
    }
    if (!IsClosed()) {
        // An open line starts at the end nearer to ref. The comparison is strict, so with both
        // ends at distance 5 the path starts at the tail.
        if (Dist(**tail, ref) > Dist(**head, ref)) {
            start = **head;
            end = **tail;
        } else {
            start = **tail;
            end = **head;
        }
        return;
    }
    size_t best = 0;
    const std::vector<PointPos> v = PointsWithNearest(*this, ref, best);
    const size_t n = v.size();
    size_t chosen = best;
    // Mode 1 walks on from the nearest vertex to the first run of passing vertices, takes the one
    // with the widest angle and stops where that run ends. If no vertex passes, the nearest one
    // stays chosen.
    if (mode == 1 && n >= 2) {
        double bestAngle = -1;
        bool inRun = false;
        size_t i = best;
        for (size_t step = 0; step < n; ++step) {
            size_t j = i + 1 < n ? i + 1 : 0;
            const GPoint& V = **v[i];
            const GPoint& W = **v[j];
            double d = Dir2Pi(V, W);
            // The remainder within a quarter turn tells how far the edge is from the axes. It must
            // lie between 15 and 75 degrees: an edge at 130 degrees leaves 40 and can pass, one at
            // 100 leaves 10 and cannot. The angle seen with ref must also exceed 120 degrees.
            double r = std::fmod(d, kPi / 2);
            double ang = AngleAt(ref, V, W);
            bool pass = r > kPi / 12 && r < 5 * kPi / 12 && ang > 2 * kPi / 3;
            if (pass) {
                inRun = true;
                if (ang > bestAngle) {
                    bestAngle = ang;
                    chosen = i;
                }
            } else if (inRun) {
                break;
            }
            i = j;
        }
    }
    start = **v[chosen];
    end = **v[chosen];
}

void GLine::OrientFrom(uint32_t mode, const GPoint& P, double A, GPoint& start, GPoint& end, double& outAngle,
                       int allowReverse)
{
    // Besides choosing start and end, this may reverse the stored points. outAngle becomes the
    // direction of the edge that arrives at the end point, and keeps the caller's value when there
    // is no such edge. An empty line changes nothing.
    PointPos head = Points().GetHeadPosition();
    if (!head)
        return;
    PointPos tail = Points().GetTailPosition();
    if (mode == 2 || m_lead.head_lead || m_lead.tail_lead || !EnablePathOpt()) {
        start = **head;
        end = **tail;
        // A single point has no preceding edge, and GetPrev of the tail would give no entry to
        // dereference.
        if (Points().GetCount() >= 2)
            outAngle = Dir(**Points().GetPrev(tail), **tail);
        return;
    }
    if (mode == 4) {
        OrientFromCorner(P, A, start, end, outAngle);
        return;
    }
    if (mode == 5) {
        OrientFromSide(P, A, start, end, outAngle);
        return;
    }
    if (!IsClosed()) {
        // When both ends are equally far from P the line is reversed. Without allowReverse the
        // stored direction stays, whichever end is nearer.
        if (allowReverse && !(Dist(**tail, P) > Dist(**head, P))) {
            start = **tail;
            end = **head;
            // The old head becomes the end of the path, so the arriving edge runs from the second
            // point to the head. It is read before Reverse, while GetNext(head) still means the
            // second point.
            if (Points().GetCount() >= 2)
                outAngle = Dir(**Points().GetNext(head), **head);
            Reverse();
        } else {
            start = **head;
            end = **tail;
            if (Points().GetCount() >= 2)
                outAngle = Dir(**Points().GetPrev(tail), **tail);
        }
        return;
    }
    // Lists the points afresh at each call, so the same search serves both the stored and the
    // reversed order.
    auto search = [&](double& arriving, bool& hasArriving) -> PointPos {
        size_t best = 0;
        const std::vector<PointPos> v = PointsWithNearest(*this, P, best);
        const size_t n = v.size();
        size_t chosen = best;
        if (mode == 1 && n >= 2) {
            double bestAngle = -1;
            bool inRun = false;
            size_t i = best;
            for (size_t step = 0; step < n; ++step) {
                // The wrap goes to index 1, passing over index 0, unless the walk began at 0. With
                // five points and best at 3 the order is 3, 4, 1, 2, and the walk ends on coming
                // back to 3.
                size_t j = i + 1 < n ? i + 1 : (best == 0 ? 0 : 1);
                double ang = AngleAt(P, **v[i], **v[j]);
                if (ang > 2 * kPi / 3) {
                    inRun = true;
                    if (ang > bestAngle) {
                        bestAngle = ang;
                        chosen = i;
                    }
                } else if (inRun) {
                    break;
                }
                i = j;
                if (i == best)
                    break;
            }
        }
        // Index 0 has no predecessor in the list, so no arriving direction is reported for it.
        hasArriving = chosen > 0;
        if (hasArriving)
            arriving = Dir(**v[chosen - 1], **v[chosen]);
        return v[chosen];
    };
    double a1 = 0;
    bool h1 = false;
    PointPos V1 = search(a1, h1);
    // The coordinates are copied so that the later comparison and the result do not depend on a
    // position taken before Reverse.
    GPoint v1 = **V1;
    if (h1)
        outAngle = a1;
    if (allowReverse) {
        Reverse();
        double a2 = 0;
        bool h2 = false;
        PointPos V2 = search(a2, h2);
        // Each candidate is judged by how far its direction from P differs from A, and a tie goes
        // to the reversed order. If the first order wins, the second Reverse below restores it.
        if (std::fabs(Dir(P, **V2) - A) <= std::fabs(Dir(P, v1) - A)) {
            if (h2)
                outAngle = a2;
            start = end = **V2;
            return;
        }
        Reverse();
    }
    start = end = v1;
}

// Changes the stored order itself: a closed line gets its start moved to the nearest point, an
// open one is reversed if its tail is strictly nearer. A line with leads is left alone, as leads
// belong to a particular start.
void GLine::SetStartNear(const GPoint& P)
{
    PointPos head = Points().GetHeadPosition();
    if (!head || m_lead.head_lead || m_lead.tail_lead)
        return;
    if (IsClosed()) {
        PointPos best = head;
        for (PointPos p = head; p; p = Points().GetNext(p))
            if (Dist(**p, P) < Dist(**best, P))
                best = p;
        SetStartAt(*best);
    } else if (Dist(**head, P) > Dist(**Points().GetTailPosition(), P)) {
        Reverse();
    }
}

int GLine::ContainsPoint(const GPoint& pt) const
{
    // Other line types are tested against the box alone, and strictly, so a point exactly on the
    // box edge counts as outside.
    if (m_lineType != LineTypeCode::Solid) {
        GBox b;
        GetBoundRect(b);
        return pt.x > b.min.x && pt.x < b.max.x && pt.y > b.min.y && pt.y < b.max.y ? 1 : 0;
    }
    return PolylineGeometry::Contains(Vertices(), IsClosed(), pt.x, pt.y);
}

bool GLine::Contains(const GPoint& pt) const { return ContainsPoint(pt) != 0; }

// The mark is the middle of the first segment: points (0,0) and (10,4) give (5,2). A single point
// is its own mark, and an empty line yields the origin.
void GLine::GetMarkPoint(GPoint& pt) const
{
    PointPos head = Points().GetHeadPosition();
    if (!head) {
        pt = GPoint(0, 0, 0, kFullStrength);
        return;
    }
    PointPos second = Points().GetNext(head);
    if (!second) {
        pt = **head;
        return;
    }
    pt = GPoint(((*head)->x + (*second)->x) / 2, ((*head)->y + (*second)->y) / 2, 0, kFullStrength);
}

// Tests the segments of other, shifted by offset if useOffset is set, against this line. Only
// another GLine can be crossed; for other kinds of shape the answer is 0 even where the boxes
// overlap.
int GLine::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    if (!other)
        return 0;
    GBox mine, theirs;
    GetBoundRect(mine);
    other->GetBoundRect(theirs);
    if (useOffset)
        theirs.Offset(offset.x, offset.y);
    if (!mine.Overlaps(theirs))
        return 0;
    GLine* line = dynamic_cast<GLine*>(other);
    if (!line)
        return 0;
    for (PointPos p = line->Points().GetHeadPosition(); p; p = line->Points().GetNext(p)) {
        PointPos q = line->Points().GetNext(p);
        if (!q)
            break;
        GPoint a = **p, b = **q;
        if (useOffset) {
            a.x += offset.x; a.y += offset.y; a.z += offset.z;
            b.x += offset.x; b.y += offset.y; b.z += offset.z;
        }
        if (IntersectsSegment(a, b, crossing))
            return 1;
    }
    return 0;
}

namespace {
// Orders the corners whichever way the segment runs: (5,1) to (2,3) gives a box from (2,1) to
// (5,3).
GBox SegBox(const GPoint& a, const GPoint& b)
{
    return GBox(GPoint(std::fmin(a.x, b.x), std::fmin(a.y, b.y)), GPoint(std::fmax(a.x, b.x), std::fmax(a.y, b.y)));
}
} // namespace

// Returns the first hit in stored point order, which need not be the one nearest to a. Only x and
// y of crossing are written, so its z keeps the caller's value.
int GLine::IntersectsSegment(const GPoint& a, const GPoint& b, GPoint* crossing) const
{
    GBox mine;
    GetBoundRect(mine);
    GBox ab = SegBox(a, b);
    if (!mine.Overlaps(ab))
        return 0;
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p)) {
        PointPos q = Points().GetNext(p);
        if (!q)
            break;
        if (!SegBox(**p, **q).Overlaps(ab))
            continue;
        double x, y;
        if (SegmentIntersect(**p, **q, a, b, &x, &y)) {
            if (crossing) {
                crossing->x = x;
                crossing->y = y;
            }
            return 1;
        }
    }
    return 0;
}

int GLine::NearestCrossing(const GPoint& a, const GPoint& b, GPoint& out)
{
    return NearestCrossingOrTouch(a, b, true, out);
}

int GLine::NearestCrossingOrTouch(const GPoint& a, const GPoint& b, bool ignoreEnds, GPoint& out)
{
    GBox mine;
    GetBoundRect(mine);
    GBox ab = SegBox(a, b);
    if (!mine.Overlaps(ab) || Points().IsEmpty())
        return 0;
    const GPoint first = **Points().GetHeadPosition();
    const GPoint last = **Points().GetTailPosition();
    // Doubles as a limit: only a crossing closer to a than this counts. Without a result, out is
    // left untouched.
    double best = 1e9;
    bool kept = false;
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p)) {
        PointPos q = Points().GetNext(p);
        if (!q)
            break;
        if (!SegBox(**p, **q).Overlaps(ab))
            continue;
        double x, y;
        bool found = false;
        if (SegmentIntersect(**p, **q, a, b, &x, &y)) {
            GPoint c(x, y, 0, kFullStrength);
            // Both points are compared with z at 0, so the height of the line's ends has no
            // influence on whether a crossing counts as an end.
            bool isEnd = PointsEqual(c, GPoint(first.x, first.y, 0)) || PointsEqual(c, GPoint(last.x, last.y, 0));
            if (!(ignoreEnds && isEnd)) {
                double d = Dist(c, a);
                if (d < best) {
                    best = d;
                    out = c;
                    kept = true;
                    found = true;
                }
            }
        }
        if (!found && !ignoreEnds) {
            // The segment's own end points where a or b lie on it.
            auto onSegment = [&](const GPoint& s, GPoint& foot) {
                const GPoint& A = **p;
                const GPoint& B = **q;
                double dx = B.x - A.x, dy = B.y - A.y, len2 = dx * dx + dy * dy;
                // A segment of zero length has no direction to project on and would make the
                // division below divide by zero.
                if (len2 == 0)
                    return false;
                // t is the place of the foot along the segment, 0 at A and 1 at B. For A (0,0) and
                // B (10,0), the point (4,0) gives t = 0.4 and lies on it, while (12,0) gives 1.2
                // and is refused.
                double t = ((s.x - A.x) * dx + (s.y - A.y) * dy) / len2;
                foot = GPoint(A.x + t * dx, A.y + t * dy, 0, kFullStrength);
                return Dist(foot, s) <= 1e-5 && t >= 0 && t <= 1;
            };
            GPoint foot;
            if (onSegment(a, foot) && Dist(foot, a) < best) {
                best = Dist(foot, a);
                out = foot;
                kept = true;
            }
            if (onSegment(b, foot)) {
                best = Dist(foot, a);
                out = foot;
                kept = true;
            }
        }
    }
    return kept ? 1 : 0;
}

// ---------------------------------------------------------------- start choice by direction

namespace {
std::vector<GLine::PointPos> Positions(const GLine& l)
{
    std::vector<GLine::PointPos> v;
    for (GLine::PointPos p = l.GetHeadPosition(); p; p = l.GetNextPosition(p))
        v.push_back(p);
    return v;
}
} // namespace

GLine::PointPos GLine::FindStartLowerRight(const GPoint& p, bool& run)
{
    auto v = Positions(*this);
    if (v.empty())
        return nullptr;
    int i = PolylineGeometry::FindStartLowerRight(Vertices(), p.x, p.y, run);
    // The index counts vertices, so v must list the positions in the same order. A negative index
    // becomes a huge size_t and, like one past the end, falls back to the first position.
    return v[size_t(i) < v.size() ? i : 0];
}

GLine::PointPos GLine::FindStartLowerLeft(const GPoint& p, bool& run)
{
    auto v = Positions(*this);
    if (v.empty())
        return nullptr;
    int i = PolylineGeometry::FindStartLowerLeft(Vertices(), p.x, p.y, run);
    return v[size_t(i) < v.size() ? i : 0];
}

void GLine::ClassifyStartLowerRight(bool& heads, bool& reaches)
{
    PolylineGeometry::ClassifyStartLowerRight(Vertices(), heads, reaches);
}

namespace {
// Closed polyline, both modes: search, reverse, search again, keep the better.
template <typename Find>
void OrientClosed(GLine& l, const GPoint& P, double A, GPoint& start, GPoint& end, double& outAngle, Find find)
{
    bool r1 = false;
    GLine::PointPos V1 = find(r1);
    if (!V1)
        return;
    GPoint v1 = **V1;
    if (GLine::PointPos pr = l.GetPrevPosition(V1))
        outAngle = Dir(**pr, **V1);
    const double D1 = Dir(P, v1);
    l.Reverse();
    bool r2 = false;
    GLine::PointPos V2 = find(r2);
    // The reversed order needs a found run of its own. It then wins if the stored order had none,
    // or if its start lies at least as close to direction A. Otherwise the line is reversed back.
    if (V2 && r2 && (!r1 || std::fabs(Dir(P, **V2) - A) <= std::fabs(D1 - A))) {
        start = end = **V2;
        if (GLine::PointPos pr = l.GetPrevPosition(V2))
            outAngle = Dir(**pr, **V2);
        return;
    }
    l.Reverse();
    start = end = v1;
}
} // namespace

void GLine::OrientFromSide(const GPoint& P, double A, GPoint& start, GPoint& end, double& outAngle)
{
    PointPos head = Points().GetHeadPosition();
    PointPos tail = Points().GetTailPosition();
    if (!head)
        return;
    // Fewer than three points enclose nothing, so such a line is handled by its two ends even if
    // it is flagged closed.
    if (IsClosed() && Points().GetCount() >= 3) {
        OrientClosed(*this, P, A, start, end, outAngle, [&](bool& r) { return FindStartLowerLeft(P, r); });
        return;
    }
    // Accepts points seen from P between 180 and 270 degrees, with 0.01 radians of slack on either
    // side. From (10,10), the point (4,4) lies at 225 degrees and qualifies, while (16,4) lies at
    // 315 and does not.
    auto qualifies = [&](const GPoint& q) {
        double d = Dir2Pi(P, q);
        return d > kPi - 0.01 && d < 1.5 * kPi + 0.01;
    };
    bool qf = qualifies(**head), ql = qualifies(**tail);
    // The line is turned round if only the tail qualifies, or if both ends do and the tail is no
    // farther from P. If neither qualifies, the stored order stays.
    if (Points().GetCount() >= 2 && ((ql && !qf) || (ql && qf && !(Dist(**tail, P) > Dist(**head, P))))) {
        start = **tail;
        end = **head;
        outAngle = Dir(**Points().GetNext(head), **head);
        Reverse();
        return;
    }
    start = **head;
    end = **tail;
    if (PointPos pr = Points().GetPrev(tail))
        outAngle = Dir(**pr, **tail);
}

void GLine::OrientFromCorner(const GPoint& P, double A, GPoint& start, GPoint& end, double& outAngle)
{
    PointPos head = Points().GetHeadPosition();
    if (!head)
        return;
    if (IsClosed() && Points().GetCount() >= 3) {
        OrientClosed(*this, P, A, start, end, outAngle, [&](bool& r) { return FindStartLowerRight(P, r); });
        return;
    }
    bool h1 = false, r1 = false, h2 = false, r2 = false;
    // Copied before the reversal, because the distance test below still needs the ends of the
    // original order.
    const GPoint first = **head;
    const GPoint last = **Points().GetTailPosition();
    ClassifyStartLowerRight(h1, r1);
    Reverse();
    ClassifyStartLowerRight(h2, r2);
    // Evaluated with the line already reversed, so keep means staying reversed. A reversed order
    // that reaches wins outright; if neither reaches, one that heads wins; if neither does either,
    // the nearer original end decides. With r1 set and r2 clear, the original order returns.
    bool keep = r2 || (!r1 && !r2 && h2) || (!r1 && !r2 && !h1 && !h2 && Dist(first, P) > Dist(last, P));
    if (!keep)
        Reverse();
    // Head and tail are fetched again, as the line has been reversed once or twice since the first
    // look.
    PointPos h = Points().GetHeadPosition();
    PointPos t = Points().GetTailPosition();
    start = **h;
    end = **t;
    if (PointPos pr = Points().GetPrev(t))
        outAngle = Dir(**pr, **t);
}
