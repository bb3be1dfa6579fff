/*
 * Hit-tests, draws and fills a polyline, and marks its vertices. Preview and final drawing meet in
 * one outline routine, which takes a Mapper to turn model points into device points, so the two
 * differ mainly in that mapping and in the size tests. Dash and dot patterns are cached on the
 * line and built on demand before the outline is drawn. The handle pass collects the vertices
 * inside a query rectangle in a list kept on the line, and the drag pass later reads that list, so
 * marks have to be collected before a drag can show anything. Asking for the point list unpacks
 * packed points, so even const calls here can change storage and must not run on two threads at
 * once.
 */
#include "GLine.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "filter/platform/DrawContext.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "ShapeDevice.h"
#include "ShapeDomain.h"
#include "filter/core/SPointList.h"
#include "SizeLabel.h"

using namespace drawfilter::platform;
using shapedev::Trunc;
using shapedev::View;

namespace {
double PointDistance(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the infinite line through a and b.
double LineDistance(const GPoint& p, const GPoint& a, const GPoint& b)
{
    double len = PointDistance(a, b);
    // Coincident ends give no direction and would divide by zero, so the distance to the point
    // itself is used.
    if (len == 0)
        return PointDistance(p, a);
    // Twice the triangle's area over its base: a (0,0), b (10,0), p (5,3) gives 30 / 10 = 3.
    return std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / len;
}

// Maps a model point into device coordinates for either road of drawing.
struct Mapper {
    // Selects which other fields count: view when false; mapDc, ox and oy when true.
    bool mapped;          // Draw: logical point through the mapping context
    View view;            // DrawPreview
    DrawContext* mapDc;
    double ox, oy;
    DevPoint operator()(const GPoint& p) const
    {
        if (!mapped)
            return DevPoint{view.X(p.x), view.Y(p.y)};
        // The origin comes off in model units, before the conversion to integers; without a
        // mapping context the logical point serves as the device point.
        DevPoint l{Trunc(p.x - ox + 0.5), Trunc(p.y - oy + 0.5)};
        return mapDc ? mapDc->logicalToDevice(l) : l;
    }
};
} // namespace

// The bits in flags choose the tests: 2 centre, 4 vertices, 8 segment midpoints, 1 outline. They
// run in that order, and a vertex, midpoint or outline hit returns at once with its kind in flags.
// Vertices and midpoints yield the first one in list order that is near enough, not the nearest.
// Distances must be strictly below the tolerance, so a tolerance of 0 hits nothing.
int GLine::HitTest(const GPoint& P, double& tolerance, uint32_t& flags, GPoint* out) const
{
    if (!IsValid())
        return 0;
    double d = tolerance;
    int result = 0;
    uint32_t kind = 0;
    if ((flags & 2) && IsBoxValid()) {
        GPoint c = CachedBox().Centre();
        double dist = std::hypot(P.x - c.x, P.y - c.y);
        if (dist < d) {
            if (out) {
                out->x = c.x;
                out->y = c.y;
            }
            // A centre hit does not end the search but narrows it: with tolerance 5 and the centre
            // 3 away, a vertex at 4 is now passed over and one at 2 still wins.
            d = dist;
            result = 1;
            kind = 8;
        }
    }
    if (flags & 4) {
        for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p)) {
            double dist = PointDistance(**p, P);
            if (dist < d) {
                if (out)
                    *out = **p;
                tolerance = dist;
                flags = 4;
                return 1;
            }
        }
    }
    if (flags & 8) {
        for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p)) {
            PointPos q = Points().GetNext(p);
            if (!q)
                break;
            GPoint mid(((*p)->x + (*q)->x) / 2, ((*p)->y + (*q)->y) / 2, 0, kFullStrength);
            double dist = PointDistance(mid, P);
            if (dist < d) {
                if (out)
                    *out = mid;
                tolerance = dist;
                flags = 8;
                return 1;
            }
        }
    }
    // Without the outline test the centre result, if there is one, is final, and tolerance carries
    // its distance out.
    if (!(flags & 1)) {
        tolerance = d;
        flags = kind;
        return result;
    }
    // The start is tried before the segments because a segment hit reports its far end; a click on
    // the start would otherwise yield the second vertex.
    PointPos head = Points().GetHeadPosition();
    if (head && PointDistance(**head, P) < d) {
        if (out)
            *out = **head;
        flags = 1;
        return 1;
    }
    for (PointPos p = head; p; p = Points().GetNext(p)) {
        PointPos q = Points().GetNext(p);
        if (!q)
            break;
        const GPoint& A = **p;
        const GPoint& B = **q;
        // LineDistance measures to the infinite line, so the segment's box, grown by d, must bound
        // it. For A (0,0), B (10,0) and P (50,0) the distance is 0, yet with d = 5 the box ends at
        // x = 15 and P is rejected.
        if (P.x > std::fmin(A.x, B.x) - d && P.x < std::fmax(A.x, B.x) + d && P.y > std::fmin(A.y, B.y) - d &&
            P.y < std::fmax(A.y, B.y) + d && LineDistance(P, A, B) < d) {
            if (out)
                *out = B;
            flags = 1;
            return 1;
        }
    }
    flags = 0;
    return result;
}

namespace {
// The outline of a polyline on either road; shared by RenderPreview and Draw.
void DrawOutline(GLine& line, DrawContext* dc, const Mapper& map, bool preview, const GBox& box,
                 std::vector<ShapeVertex> pattern, LineTypeCode lineType, LineWorkMethod workMethod, const LeadParams& lead)
{
    const uint32_t colour = line.Color();
    if (lineType == LineTypeCode::Dashes) {
        bool first = true;
        for (const ShapeVertex& v : pattern) {
            DevPoint d = map(GPoint(v.x, v.y));
            // In the dash pattern a vertex below or above full strength starts a new dash; a
            // full-strength one extends the current dash.
            if (first || v.strength != kFullStrength)
                dc->moveTo(d.x, d.y);
            else
                dc->lineTo(d.x, d.y);
            first = false;
        }
        return;
    }
    if (lineType == LineTypeCode::Points) {
        for (const ShapeVertex& v : pattern) {
            DevPoint d = map(GPoint(v.x, v.y));
            dc->ellipse(d.x - 2, d.y + 2, d.x + 2, d.y - 2);
        }
        return;
    }
    LineVertexView pts = line.VertexView();
    if (pts.empty())
        return;
    if (preview && lineType == LineTypeCode::ByStrength) {
        DevPoint last = map(GPoint(pts[0].x, pts[0].y));
        if (lead.head_lead)
            dc->lineTo(last.x, last.y);
        else
            dc->moveTo(last.x, last.y);
        for (size_t i = 1; i < pts.size(); ++i) {
            const ShapeVertex v = pts[i];
            DevPoint d = map(GPoint(v.x, v.y));
            // The pen already stands on this pixel, so neither a move nor a line would change
            // anything.
            if (d.x == last.x && d.y == last.y)
                continue;
            if (v.strength == 0)
                dc->moveTo(d.x, d.y);
            else
                dc->lineTo(d.x, d.y);
            last = d;
        }
        return;
    }
    // Size tests: scaled pixels for a preview, model units for Draw.
    const double k = preview ? map.view.k : 1.0;
    // With a preview scale of 500, k is 0.5 and a box 3 units wide counts as 1.5, which is under
    // the limit of 2. An outline thin in one direction becomes a single line along its minimum
    // edge, and one thin in both becomes a pixel.
    const double bw = box.Width() * k, bh = box.Height() * k;
    if (bh < 2 && bw < 2) {
        DevPoint d = map(box.min);
        dc->setPixel(d.x, d.y, colour);
        return;
    }
    if (bh < 2) {
        DevPoint a = map(box.min), b = map(GPoint(box.max.x, box.min.y));
        dc->moveTo(a.x, a.y);
        dc->lineTo(b.x, b.y);
        return;
    }
    if (bw < 2) {
        DevPoint a = map(box.min), b = map(GPoint(box.min.x, box.max.y));
        dc->moveTo(a.x, a.y);
        dc->lineTo(b.x, b.y);
        return;
    }
    // Kept because the scan branch selects a new pen for each burnt segment and has to put the
    // caller's pen back.
    Pen basePen = dc->currentPen();
    if (IsScanOrder(workMethod)) {
        const bool rows = ScansRows(workMethod);
        // The coordinate that tells scan lines apart: y when scanning rows, x when scanning
        // columns.
        auto modelOf = [&](const ShapeVertex& v) { return rows ? v.y : v.x; };
        auto devOf = [&](const DevPoint& d) { return rows ? d.y : d.x; };
        DevPoint d0 = map(GPoint(pts[0].x, pts[0].y));
        dc->moveTo(d0.x, d0.y);
        double ref = modelOf(pts[0]);
        int32_t refDev = devOf(d0);
        for (size_t i = 1; i < pts.size(); ++i) {
            // One read a vertex: a hatch previews millions of them.
            const ShapeVertex v = pts[i];
            DevPoint d = map(GPoint(v.x, v.y));
            const bool newRow = std::fabs(modelOf(v) - ref) > 1e-5;
            // Thins scan lines denser than the device. If rows at y 0, 2 and 4 fall on one device
            // row, only y 0 is drawn; ref stays at 0, so the remaining vertices of the skipped
            // rows are dropped too, until a row reaches another device row.
            if (newRow && devOf(d) == refDev)
                continue;
            if (v.strength == 0) {
                dc->moveTo(d.x, d.y);
            } else {
                // Moving first keeps the step from one row to the next from showing as a slanted
                // line.
                if (rows && devOf(d) != refDev)
                    dc->moveTo(d.x, d.y);
                Pen p = basePen;
                p.color = shapedev::GreyOf(v.strength, colour);
                dc->selectPen(p);
                dc->lineTo(d.x, d.y);
            }
            if (newRow) {
                ref = modelOf(v);
                refDev = devOf(d);
            }
        }
        dc->selectPen(basePen);
        return;
    }
    // Paths, drawn backwards: lead-out, the polyline, lead-in.
    SPointList in, out;
    // Set by the lead construction when the path should end early; vertices after it are not
    // drawn. Null means the polyline is drawn from its last vertex.
    GLine::PointPos cut = nullptr;
    size_t lastIndex = pts.size() - 1;
    if (lead.head_lead || lead.tail_lead) {
        line.BuildLeadPaths(in, out, &cut, false);
        pts = line.VertexView(); // the lead construction may have moved the start
        if (cut) {
            size_t i = 0;
            // Positions carry no index, so the list is walked to find the one matching the vertex
            // view.
            for (GLine::PointPos p = line.GetHeadPosition(); p; p = line.GetNextPosition(p), ++i)
                if (p == cut)
                    lastIndex = i;
        }
    }
    bool leadOutDrawn = false;
    if (!out.IsEmpty()) {
        auto p = out.GetTailPosition();
        DevPoint d = map(*p);
        dc->moveTo(d.x, d.y);
        for (p = out.GetPrev(p); p; p = out.GetPrev(p)) {
            d = map(*p);
            dc->lineTo(d.x, d.y);
        }
        leadOutDrawn = true;
    }
    DevPoint last = map(GPoint(pts[lastIndex].x, pts[lastIndex].y));
    if (leadOutDrawn)
        dc->lineTo(last.x, last.y);
    else
        dc->moveTo(last.x, last.y);
    // Starts at the vertex before lastIndex and ends at 0; the test before the decrement keeps the
    // unsigned index from wrapping, and a single point draws no segment.
    for (size_t i = lastIndex; i-- > 0;) {
        DevPoint d = map(GPoint(pts[i].x, pts[i].y));
        if (d.x == last.x && d.y == last.y)
            continue;
        // A vertex's strength belongs to the segment that arrives at it. Walking backwards from i
        // + 1 to i, that is the strength of i + 1: if vertex 2 has strength 0, the gap lies
        // between 1 and 2.
        if (pts[i + 1].strength == 0)
            dc->moveTo(d.x, d.y);
        else
            dc->lineTo(d.x, d.y);
        last = d;
    }
    // Continues from vertex 0, where the loop above left the pen, so the lead-in joins the
    // polyline.
    for (auto p = in.GetTailPosition(); p; p = in.GetPrev(p)) {
        DevPoint d = map(*p);
        dc->lineTo(d.x, d.y);
    }
    in.RemoveAll();
    out.RemoveAll();
}
} // namespace

// Draws one copy of the line at the given view origin. Lines out of view are skipped before a pen
// is selected; past that point the old pen is put back on either branch.
void GLine::RenderPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid() || !dc)
        return;
    GBox box;
    GetBoundRect(box);
    View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    Pen pen;
    pen.color = Color();
    Pen old = dc->selectPen(pen);
    // Under 5 pixels both ways the shape is unreadable, so a small box at its centre stands in and
    // the pattern need not be built.
    if (box.Width() * view.k < 5 && box.Height() * view.k < 5) {
        GPoint c = box.Centre();
        int32_t X = view.X(c.x), Y = view.Y(c.y);
        dc->rectangle(X - 1, Y - 1, X + 1, Y + 1);
    } else {
        // Must come before PatternPoints() below, which reads the cached pattern.
        if (HasPattern(m_lineType) && !m_patternValid) {
            LineTypeParams own;
            GetLineType(own);
            BuildContour(nullptr, nullptr, &own);
        }
        Mapper map{false, view, nullptr, ox, oy};
        DrawOutline(*this, dc, map, true, box, PatternPoints(), m_lineType, m_workMethod, m_lead);
    }
    dc->selectPen(old);
}

void GLine::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid() || !dc)
        return;
    RenderPreview(scale, dc, ox, oy, w, h);
    uint32_t laserWay = 0;
    double spacing = 0, offset = 0;
    if (ShapeDomain::MultiHead(Domain(), LayerId(), laserWay, spacing, offset)) {
        const double k = scale / 1000.0;
        // Each set bit of laserWay adds a copy: 5 draws heads 0 and 2. At scale 500 with spacing
        // 200, head 2 adds 2 * 200 * 0.5 = 200 to ox. The factor k is needed because the view
        // origin is in scaled units, not model units.
        for (int head = 0; head < 4; ++head)
            if (laserWay & (1u << head))
                RenderPreview(scale, dc, ox + head * spacing * k, oy - 1.1 * offset * k, w, h);
    }
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
    DrawSizeLabel(scale, dc, ox, oy, w, h);
}

// Draws through the mapping context instead of a scaled view, with no visibility test. By-strength
// lines are drawn as solid here, since that mode has its own branch only in previews.
void GLine::Draw(double /*scale*/, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                 int32_t, int32_t, int32_t, int32_t, int32_t fill)
{
    if (!IsValid() || !dc)
        return;
    GBox box;
    GetBoundRect(box);
    Pen pen;
    pen.color = Color();
    Pen old = dc->selectPen(pen);
    if (HasPattern(m_lineType) && !m_patternValid) {
        LineTypeParams own;
        GetLineType(own);
        BuildContour(nullptr, nullptr, &own);
    }
    Mapper map{true, View{1.0, 0, 0, 0, 0}, mapDc, origin.x, origin.y};
    DrawOutline(*this, dc, map, false, box, PatternPoints(),
                m_lineType == LineTypeCode::ByStrength ? LineTypeCode::Solid : m_lineType, m_workMethod, m_lead);
    dc->selectPen(old);
    std::vector<DevPoint> poly;
    // The fill follows the outline and uses the alternate rule, so areas a self-crossing ring
    // encloses twice stay empty.
    if (fill && FillRing(mapDc, origin, poly))
        dc->fillPolygon(poly.data(), poly.size(), FillMode::Alternate, Color());
    // The text size follows the shape: a 100 by 40 box gives 20, where the preview passes a fixed
    // 30.
    const double side = std::fmax(box.Width(), box.Height()) / 5.0;
    DrawShowText(1.0, dc, origin.x, origin.y, 0, 0, shapedev::Trunc(side), 1, mapDc, memDc);
}

// Appends to ring without clearing it, so a caller that wants this line alone passes an empty
// vector. Open lines and lines of two points or fewer enclose nothing and are refused before
// anything is added.
bool GLine::FillRing(DrawContext* mapDc, const GVector& origin, std::vector<DevPoint>& ring)
{
    if (!IsValid() || !IsClosed() || Points().GetCount() <= 2)
        return false;
    const Mapper map{true, View{1.0, 0, 0, 0, 0}, mapDc, origin.x, origin.y};
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p))
        ring.push_back(map(**p));
    return true;
}

// Relies on the handles left by an earlier DrawHandles or DrawNodeMarks call. Nothing in the line
// moves: offset is applied to the marked vertex alone, and its neighbours are taken at their
// stored places, even when they are marked as well.
void GLine::DrawNodeDrag(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                         uint32_t background, const GVector& offset)
{
    if (!IsValid() || !dc || HandleCount() == 0)
        return;
    const View view{scale / 1000.0, ox, oy, w, h};
    auto dev = [&](const GPoint& p, double dx, double dy) { return DevPoint{view.X(p.x + dx), view.Y(p.y + dy)}; };
    Pen old = dc->selectPen(Pen{PenStyle::Solid, 0, shapedev::Inverse(background)});
    for (auto hp = Nodes().handles.GetHeadPosition(); hp; hp = Nodes().handles.GetNext(hp)) {
        PointPos at = *hp;
        PointPos prev = Points().GetPrev(at);
        PointPos next = Points().GetNext(at);
        // A closed line's first and last point are one vertex.
        if (IsClosed() && Points().GetCount() > 2) {
            // With points p0 to p4, where p4 repeats p0, marking p0 needs p3 as its previous
            // neighbour: the one before the tail, because the tail is the same vertex. The tail
            // case below takes p1 in the same way. Handles of a dashed line name pattern entries,
            // so the comparison with the list's own head is needed besides the null test.
            if (!prev && at == Points().GetHeadPosition())
                prev = Points().GetPrev(Points().GetTailPosition());
            if (!next && at == Points().GetTailPosition())
                next = Points().GetNext(Points().GetHeadPosition());
        }
        const DevPoint moved = dev(**at, offset.x, offset.y);
        if (prev) {
            const DevPoint a = dev(**prev, 0, 0);
            dc->moveTo(a.x, a.y);
            dc->lineTo(moved.x, moved.y);
        }
        if (next) {
            const DevPoint b = dev(**next, 0, 0);
            dc->moveTo(moved.x, moved.y);
            dc->lineTo(b.x, b.y);
        }
    }
    dc->selectPen(old);
}

void GLine::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                        uint32_t background, const double query[4])
{
    DrawHandlesImpl(scale, dc, ox, oy, w, h, mode, background, query, true, true);
}

// Unlike DrawHandles, marks vertices even on a tiny shape or when the owner has several shapes
// selected.
void GLine::DrawNodeMarks(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                          uint32_t background, const double query[4])
{
    DrawHandlesImpl(scale, dc, ox, oy, w, h, mode, background, query, false, false);
}

// Draws the vertex markers and records in the handle list those inside query, given as min x, min
// y, max x, max y with its edges included. Mode 1 limits this to the first vertex, and mode 3
// marks that vertex in red.
void GLine::DrawHandlesImpl(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                            int32_t mode, uint32_t background, const double query[4], bool tinyRule, bool ownerTest)
{
    if (!IsValid() || !dc)
        return;
    static const double kNoQuery[4] = {0, 0, 0, 0};
    const double* q = query ? query : kNoQuery;
    // Only a query with both corners equal is degenerate, as a null query becomes; {0, 0, 10, 0}
    // still counts as a real one. A degenerate query keeps the earlier selection so it can be
    // redrawn.
    const bool degenerate = !(q[2] != q[0] || q[1] != q[3]);
    // Cleared ahead of the early returns, so a new query drops the old marks even when nothing is
    // drawn.
    if (!degenerate)
        ClearHandles();
    if (mode == 0 || m_lineType == LineTypeCode::Points || !Owner())
        return;
    GBox box;
    GetBoundRect(box);
    View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    const ColorRef inv = shapedev::Inverse(background);
    Pen invPen{PenStyle::Solid, 0, inv};
    Pen redPen{PenStyle::Solid, 0, rgb(255, 0, 0)};
    Pen old = dc->selectPen(invPen);
    auto finish = [&]() { dc->selectPen(old); };
    if (tinyRule && box.Width() * view.k < 5 && box.Height() * view.k < 5) {
        GPoint c = box.Centre();
        int32_t X = view.X(c.x), Y = view.Y(c.y);
        dc->rectangle(X - 1, Y - 1, X + 1, Y + 1);
        finish();
        return;
    }
    if (m_lineType == LineTypeCode::Dashes && !m_patternValid) {
        LineTypeParams own;
        GetLineType(own);
        BuildContour(nullptr, nullptr, &own);
    }
    // Dashed lines are marked on their pattern, so their handles hold positions in the pattern
    // list rather than the point list.
    PointList& marks = m_lineType == LineTypeCode::Dashes ? Nodes().pattern : Points();
    PointPos first = marks.GetHeadPosition();
    if (!first) {
        finish();
        return;
    }
    auto inside = [&](const GPoint& p) { return q[0] <= p.x && p.x <= q[2] && q[1] <= p.y && p.y <= q[3]; };
    auto fillSquare = [&](int32_t X, int32_t Y, int32_t r) { dc->fillRect(DevRect{X - r, Y - r, X + r, Y + r}, inv); };
    int32_t X = view.X((*first)->x), Y = view.Y((*first)->y);
    dc->selectPen(mode == 3 ? redPen : invPen);
    dc->rectangle(X - 4, Y - 4, X + 4, Y + 4);
    dc->selectPen(invPen);
    // With several shapes selected, just the start marker is shown and no handle is recorded.
    if (ownerTest && Owner()->SelectedCount() > 1) {
        finish();
        return;
    }
    if (inside(**first)) {
        fillSquare(X, Y, 6);
        Nodes().handles.AddTail(first);
    }
    if (mode != 1) {
        int32_t lx = X, ly = Y;
        for (PointPos p = marks.GetNext(first); p; p = marks.GetNext(p)) {
            int32_t px = view.X((*p)->x), py = view.Y((*p)->y);
            // Crowded markers are thinned against the last one drawn: on one row, after a marker
            // at x 10, a vertex at 12 gets none and one at 13 does. The query test below still
            // covers vertices without a marker.
            if (std::abs(px - lx) > 2 || std::abs(py - ly) > 2) {
                dc->rectangle(px - 2, py - 2, px + 2, py + 2);
                lx = px;
                ly = py;
            }
            if (inside(**p)) {
                fillSquare(px, py, 4);
                Nodes().handles.AddTail(p);
            }
        }
        // Repaints the selection kept from an earlier query, which the loop above would not find
        // again.
        if (degenerate)
            for (auto hp = Nodes().handles.GetHeadPosition(); hp; hp = Nodes().handles.GetNext(hp)) {
                PointPos p = *hp;
                fillSquare(view.X((*p)->x), view.Y((*p)->y), 4);
            }
        if (CombinationFlag() && mode == 3 && scale > 0.1) {
            GLine arrow;
            arrow.SetColor(0xFF);
            // The shape is in pixels with its tip at the origin and the shaft running back to -20,
            // so it can be turned about the tip and then moved onto the first vertex.
            const double pts[5][2] = {{-10, -10}, {0, 0}, {-20, 0}, {0, 0}, {-11, 11}};
            for (auto& a : pts)
                arrow.AddPointValue(GPoint(a[0], a[1], 0, kFullStrength));
            double ang = 0;
            PointPos second = Points().GetNext(Points().GetHeadPosition());
            if (second)
                ang = std::atan2((*second)->y - (*Points().GetHeadPosition())->y,
                                 (*second)->x - (*Points().GetHeadPosition())->x);
            arrow.Rotate(GPoint(0, 0), ang);
            const GPoint& f = **Points().GetHeadPosition();
            // The move already applies scale and view origin, which is why the arrow is previewed
            // at scale 1000 (k = 1) and origin 0; its size then stays the same at any zoom.
            arrow.Move(view.k * f.x - ox, view.k * f.y - oy, 0);
            arrow.DrawPreview(1000, dc, 0, 0, w, h);
        }
    }
    finish();
}

// Length and area are measured once and reused while they exceed 1e-5, so whatever changes the
// shape has to reset them to 0 for the label to follow. An area that really is near 0 is measured
// again on each call.
void GLine::DrawSizeLabel(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!SizeLabelSwitch() || !dc)
        return;
    if (std::fabs(m_labelLength) <= 1e-5)
        m_labelLength = GetLength();
    if (std::fabs(m_labelArea) <= 1e-5)
        m_labelArea = GetArea();
    GBox box;
    GetBoundRect(box);
    PointPos head = Points().GetHeadPosition();
    if (!head)
        return;
    SizeLabel::Draw(dc, scale, ox, oy, w, h, box, **head, m_labelLength, m_labelArea, Color(), 15.0, 100);
}
