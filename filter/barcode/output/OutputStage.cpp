// Output stage of generation: plain or hatched output, cut by the QR Code
// rectangle mask.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "filter/barcode/GBarcode.h"
#include "filter/core/GGroup.h"
#include "filter/raster/FillParams.h"
#include "filter/raster/GFill.h"
#include "filter/raster/LineSeg.h"
#include "filter/shapes/DrillParams.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"

namespace {
// Clipper works on integers, so coordinates are multiplied by this and rounded: 12.3456 goes in as
// 12346 and comes back as 12.346.
constexpr double kClipScale = 1000.0;   // clipper works in thousandths of a unit

// Absolute tolerance. The mask methods use it to recognise a rectangle without width or height,
// which means there is nothing to cut.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-5; }

// The rectangle in drawing coordinates with y growing upward, so top is the larger y value. It is
// filled from Barcode_RectMask in the order left, top, right, bottom.
struct MaskRect {
    double left, top, right, bottom;
    bool Inside(const GPoint& p) const { return GBarcode::PointInRect(p.x, p.y, left, top, right, bottom); }
};

// The part of segment p-q inside the rectangle as parameters t0 < t1, false when none.
bool SegmentInside(const GPoint& p, const GPoint& q, const MaskRect& m, double& t0, double& t1)
{
    // Starts with the whole segment and lets the four sides of the rectangle narrow it. With x
    // running from 0 to 10 and a mask from 2 to 6, the left side raises t0 to 0.2 and the right
    // side lowers t1 to 0.6.
    t0 = 0;
    t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    // Side i (left, right, bottom, top) keeps the points where pp[i] * t <= qq[i]. Both arrays
    // must list the sides in the same order.
    const double pp[4] = {-dx, dx, -dy, dy};
    const double qq[4] = {p.x - m.left, m.right - p.x, p.y - m.bottom, m.top - p.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it lies either wholly beyond it or wholly
        // within it. Handling this first also keeps the division below from dividing by zero.
        if (pp[i] == 0) {
            if (qq[i] < 0) return false;
            continue;
        }
        const double r = qq[i] / pp[i];
        // A negative pp means the segment comes in across this side and can only raise t0; a
        // positive one means it goes out and can only lower t1.
        if (pp[i] < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    // A segment that merely touches a corner leaves an interval of no length and counts as
    // outside.
    return t1 - t0 > 1e-12;
}

// Strength is passed in and not interpolated, because ClipOpenLine uses it as a flag: 0 marks a
// move, other values a drawn stretch.
GPoint Lerp(const GPoint& p, const GPoint& q, double t, uint32_t strength)
{
    return GPoint(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, strength);
}

// Open line: every drawn stretch inside the mask becomes a move; moves stay moves.
void ClipOpenLine(GLine* line, const MaskRect& m)
{
    // Works on a copy of the vertices, since the line is emptied and refilled at the end. A
    // vertex's strength belongs to the segment that ends at it.
    std::vector<ShapeVertex> v = line->Vertices();
    if (v.size() < 2) return;
    std::vector<GPoint> out;
    out.emplace_back(v[0].x, v[0].y, v[0].z, v[0].strength);
    for (size_t i = 1; i < v.size(); ++i) {
        const GPoint p(v[i - 1].x, v[i - 1].y, v[i - 1].z, v[i - 1].strength);
        const GPoint q(v[i].x, v[i].y, v[i].z, v[i].strength);
        double t0, t1;
        // The order of the tests matters: t0 and t1 hold usable values only after SegmentInside
        // has returned true.
        if (q.strength == 0 || !SegmentInside(p, q, m, t0, t1)) {
            out.push_back(q);
            continue;
        }
        // Draws up to the point of entry. A segment that starts inside has no such stretch, and
        // the point is left out.
        if (t0 > 1e-12) out.push_back(Lerp(p, q, t0, q.strength));
        // The segment leaves the mask again: move to the exit, then draw on to q. For x from 0 to
        // 10 and a mask from 2 to 6, the points added are 2 drawn, 6 as a move and 10 drawn.
        if (t1 < 1 - 1e-12) {
            out.push_back(Lerp(p, q, t1, 0));
            out.push_back(q);
        } else {
            // The segment ends inside the mask. Its end is still needed as a move, because the
            // next segment starts from there.
            GPoint end = q;
            end.strength = 0;
            out.push_back(end);
        }
    }
    line->RemoveAllPoints();
    for (const GPoint& p : out) line->AddPointValue(p);
}

// Closed outline minus the mask: the pieces as closed lines (none when all inside).
std::vector<std::vector<GPoint>> SubtractMask(GLine* line, const MaskRect& m)
{
    // Only x and y pass through Clipper, and the pieces are built from these two alone.
    ClipperLib::Path subject;
    for (const ShapeVertex& v : line->Vertices())
        subject.emplace_back(static_cast<ClipperLib::cInt>(std::llround(v.x * kClipScale)),
                             static_cast<ClipperLib::cInt>(std::llround(v.y * kClipScale)));
    auto S = [](double v) { return static_cast<ClipperLib::cInt>(std::llround(v * kClipScale)); };
    ClipperLib::Path rect = {{S(m.left), S(m.bottom)}, {S(m.right), S(m.bottom)}, {S(m.right), S(m.top)},
                             {S(m.left), S(m.top)}};
    ClipperLib::Clipper c;
    c.AddPath(subject, ClipperLib::ptSubject, true);
    c.AddPath(rect, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    // With the non-zero rule the outline counts as filled whichever way round it was drawn. A mask
    // lying wholly within the outline gives two paths, the outer border and the hole, and each
    // becomes a closed line.
    c.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<std::vector<GPoint>> pieces;
    for (const ClipperLib::Path& path : result) {
        if (path.size() < 3) continue;
        std::vector<GPoint> pts;
        for (const ClipperLib::IntPoint& ip : path) pts.emplace_back(ip.X / kClipScale, ip.Y / kClipScale);
        // The first point is repeated so that the last side of the piece is drawn too.
        pts.push_back(pts.front());
        pieces.push_back(pts);
    }
    return pieces;
}
// Inside includes boxes that touch the mask's edges from within; Apart includes boxes that only
// share an edge with it from outside.
enum class Place { Inside, Apart, Overlap };

// Where a line's or drill's box lies against the mask.
Place PlaceOf(GGraph* g, const MaskRect& m)
{
    // Only the bounding box is compared. A diagonal line can report Overlap without crossing the
    // mask, and ClipOpenLine then puts back the same points.
    GBox box;
    g->GetBoundRect(box);
    if (m.left <= box.min.x && box.max.x <= m.right && m.bottom <= box.min.y && box.max.y <= m.top) return Place::Inside;
    if (box.min.x >= m.right || m.left >= box.max.x || box.min.y >= m.top || m.bottom >= box.max.y) return Place::Apart;
    return Place::Overlap;
}

// A fill's hatch line (drawing mask 0x10) in a group of its own.
std::unique_ptr<GGroup> HatchLineOf(GGraph* fill, double unit)
{
    // The temporary group takes over the unit and the fill's layer before the fill is exploded
    // into it.
    auto hatch = std::make_unique<GGroup>();
    hatch->SetUnit(unit);
    hatch->SetLayerId(fill->LayerId());
    fill->Explode(hatch.get(), nullptr, ExplodeMode::Lines);
    return hatch;
}
}  // namespace

// Removes from the group what lies under the mask, descending into nested groups. A topLevel of 0,
// passed for exploded hatch lines, makes closed lines be clipped as open ones; otherwise they are
// cut as areas and stay closed.
void GBarcode::CutByMask(GGroup* group, int topLevel)
{
    const double* k = Barcode_RectMask;
    if (!group || Near(k[0], k[2]) || Near(k[1], k[3])) return;
    // For other symbologies the mask is cleared, so later calls already return at the test above.
    if (Type != BARCODE_QRCODE) {
        Barcode_RectMask[0] = Barcode_RectMask[1] = Barcode_RectMask[2] = Barcode_RectMask[3] = 0;
        return;
    }
    const MaskRect m{k[0], k[1], k[2], k[3]};
    for (Position pos = group->FirstMember(true); pos;) {
        GGraph* g = *pos;
        // The next position is fetched first, because the current member may be removed below.
        Position next = group->NextMember(pos, true);
        if (!g) {
            pos = next;
            continue;
        }
        if (g->Type() == GT_FILL) {
            // A fill is replaced by its own hatch lines, already cut. The adoption reads the
            // position from the fill, so the fill is removed only afterwards.
            std::unique_ptr<GGroup> hatch = HatchLineOf(g, Unit());
            CutByMask(hatch.get(), 0);
            group->Adopt(std::move(hatch), g->GetPosition());
            group->Remove(pos, true);
        } else if (g->Type() == GT_GROUP) {
            CutByMask(static_cast<GGroup*>(g), 1);
        } else if (g->Type() == GT_LINE || g->Type() == GT_DRILL) {
            const Place place = PlaceOf(g, m);
            const bool apart = place == Place::Apart;
            if (place == Place::Inside) {
                group->Remove(pos, true);
            } else if (!apart && g->Type() == GT_DRILL) {
                // A drill is not divided: when its box straddles the mask's edge, its point
                // decides whether it goes or stays whole.
                DrillParams dp;
                static_cast<GDrill*>(g)->GetDrillParams(dp);
                if (m.Inside(dp.point)) group->Remove(pos, true);
            } else if (!apart) {
                GLine* line = static_cast<GLine*>(g);
                if (line->IsClosed() && topLevel) {
                    // The cut outline stays closed along the mask's edges.
                    for (const std::vector<GPoint>& piece : SubtractMask(line, m)) {
                        // Copying the line and replacing its points lets each piece keep the
                        // line's other attributes.
                        auto part = std::make_unique<GLine>(*line);
                        part->RemoveAllPoints();
                        for (const GPoint& p : piece) part->AddPointValue(p);
                        part->SetClosed(1);
                        group->Adopt(std::move(part), g->GetPosition());
                    }
                    // The original goes even when no piece came back, as happens when the mask
                    // covers the whole outline.
                    group->Remove(pos, true);
                } else {
                    ClipOpenLine(line, m);
                }
            }
        }
        pos = next;
    }
}

// Unlike CutByMask, this clips closed lines as open ones, keeps a drill unless its box lies wholly
// inside, and leaves the mask values alone for other symbologies.
void GBarcode::ClipHatchByMask(GGroup* group)
{
    const double* k = Barcode_RectMask;
    if (!group || Near(k[0], k[2]) || Near(k[1], k[3]) || Type != BARCODE_QRCODE) return;
    const MaskRect m{k[0], k[1], k[2], k[3]};
    for (Position pos = group->FirstMember(true); pos;) {
        GGraph* g = *pos;
        Position next = group->NextMember(pos, true);
        if (g && g->Type() == GT_FILL) {
            std::unique_ptr<GGroup> hatch = HatchLineOf(g, Unit());
            ClipHatchByMask(hatch.get());
            group->Adopt(std::move(hatch), g->GetPosition());
            group->Remove(pos, true);
        } else if (g && g->Type() == GT_GROUP) {
            ClipHatchByMask(static_cast<GGroup*>(g));
        } else if (g && (g->Type() == GT_LINE || g->Type() == GT_DRILL)) {
            const Place place = PlaceOf(g, m);
            if (place == Place::Inside) group->Remove(pos, true);
            else if (place == Place::Overlap && g->Type() == GT_LINE) ClipOpenLine(static_cast<GLine*>(g), m);
        }
        pos = next;
    }
}

// Finds where the way from p to q first crosses the mask's border. It returns 1 and sets only x
// and y of out, or returns 0 and leaves out untouched.
int GBarcode::IntersectMaskBorder(const GPoint& p, const GPoint& q, GPoint& out) const
{
    const MaskRect m{Barcode_RectMask[0], Barcode_RectMask[1], Barcode_RectMask[2], Barcode_RectMask[3]};
    double t0, t1;
    if (!SegmentInside(p, q, m, t0, t1)) return 0;
    // A start outside gives the entry, a start inside the exit. With a mask from 2 to 6 and q at
    // 10, p at 0 gives x = 2 and p at 4 gives x = 6.
    const double t = t0 > 1e-9 ? t0 : t1;
    // A crossing at either end point does not count, and neither does a segment wholly inside,
    // where t is 1.
    if (t <= 1e-9 || t >= 1 - 1e-9) return 0;
    const GPoint x = Lerp(p, q, t, out.strength);
    out.x = x.x;
    out.y = x.y;
    return 1;
}

// Fills a new group with copies of the members of work and cuts only that group, so the lines in
// work keep their full shape.
std::unique_ptr<GGroup> GBarcode::PlainOutput(GGroup* work)
{
    std::unique_ptr<GGroup> G = NewOutputGroup();
    for (Position pos = work->FirstMember(true); pos; pos = work->NextMember(pos, true)) {
        GGraph* m = *pos;
        if (!m) continue;
        std::unique_ptr<GGraph> copy;
        switch (m->Type()) {
        case GT_ELLIPSE:
            // An ellipse is exploded straight into the output and leaves copy empty. The unit is
            // set on the member of work itself.
            m->SetUnit(Unit());
            m->Explode(G.get(), nullptr, ExplodeMode::Grey);
            break;
        case GT_LINE:
            copy.reset(m->Clone());
            copy->SetProcess(Process());
            copy->SetUnit(Unit());
            copy->SetDomain(Domain());
            break;
        case GT_DRILL: copy.reset(m->Clone()); break;
        case GT_FILL:
        case GT_GROUP:
            copy.reset(m->Clone());
            copy->SetUnit(Unit());
            break;
        default: break;
        }
        // The raw pointer is taken before the move, which empties copy; it is needed afterwards
        // for the selection flag.
        GGraph* filed = copy.get();
        if (G->Adopt(std::move(copy)) && m->Type() == GT_LINE) filed->SetSelected(IsSelected());
    }
    CutByMask(G.get(), 1);
    return G;
}

// Sorts the members into two groups: F1 takes fills that already exist, F2 the flattened outlines.
// The edges of F2 become one new fill, which joins F1, and F1 is then added to the group.
void GBarcode::BuildHatchFill(GGroup* group, uint32_t layerId, uint32_t color, const FillAttr& attr)
{
    LastError = 0;
    auto newGroup = [&]() {
        auto g = std::make_unique<GGroup>();
        g->SetUnit(Unit());
        g->SetDomain(Domain());
        g->SetLayerId(layerId);
        g->SetColor(color);
        return g;
    };
    std::unique_ptr<GGroup> F1 = newGroup(), F2 = newGroup();
    for (Position pos = group->FirstMember(false); pos;) {
        GGraph* m = *pos;
        Position next = group->NextMember(pos, false);
        if (!m) {
            pos = next;
            continue;
        }
        if (m->Type() == GT_GROUP) {
            GGroup* sub = static_cast<GGroup*>(m);
            if (sub->CountMembers(false) == 0) {
                pos = next;
                continue;
            }
            // A group that directly holds a fill moves to F1 as a whole, so its contents are not
            // hatched a second time.
            bool holdsFill = false;
            for (Position p = sub->FirstMember(false); p; p = sub->NextMember(p, false))
                if (*p && (*p)->Type() == GT_FILL) holdsFill = true;
            if (holdsFill) {
                F1->Adopt(std::unique_ptr<GGraph>(sub->Clone()));
                group->Remove(pos, true);
                pos = next;
                continue;
            }
            for (Position p = sub->FirstMember(true); p; p = sub->NextMember(p, true))
                if (*p) (*p)->Explode(F2.get(), nullptr, ExplodeMode::Flatten);
            // The closed outlines now live on in F2, so they leave the subgroup; the subgroup
            // itself goes only when nothing remains in it.
            RemoveClosedMembers(sub);
            if (sub->CountMembers(false) == 0) group->Remove(pos, true);
        } else if (m->Type() == GT_FILL) {
            F1->Adopt(std::unique_ptr<GGraph>(m->Clone()));
            group->Remove(pos, true);
        } else {
            m->Explode(F2.get(), nullptr, ExplodeMode::Flatten);
            group->Remove(pos, true);
        }
        pos = next;
    }
    // Without outlines there is nothing to hatch, and the group receives F1 as it is.
    if (F2->CountMembers(true) == 0) {
        group->Adopt(std::move(F1));
        return;
    }
    auto fill = std::make_unique<GFill>();
    fill->SetDomain(Domain());
    fill->SetLayerId(layerId);
    fill->SetColor(color);
    FillParams fp;
    fp.sweep_dir = attr.sweep_dir;
    fp.sweep_prec = attr.sweep_prec;
    fp.ascent = attr.ascent;
    fp.start_corner = attr.start_corner;
    fill->SetFillParams(fp);
    fill->SetUnit(Unit());
    for (Position pos = F2->FirstMember(true); pos; pos = F2->NextMember(pos, true)) {
        GGraph* m = *pos;
        if (!m || m->Type() != GT_LINE) continue;
        const std::vector<ShapeVertex> v = static_cast<GLine*>(m)->Vertices();
        // Writing i + 1 < size also covers a line without vertices, where size - 1 would wrap
        // round. Four vertices give three edges.
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            LineSeg e(GPoint(v[i].x, v[i].y, v[i].z, v[i].strength), GPoint(v[i + 1].x, v[i + 1].y, v[i + 1].z, v[i + 1].strength));
            // Each edge carries the layer of the line it came from.
            e.tag = m->LayerId();
            fill->AddEdge(e);
        }
    }
    // The label point is the centre of the fill's box, so it can be computed only after the edges
    // are in.
    GBox box;
    fill->GetBoundRect(box);
    fill->SetLabelPoint(GPoint((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0, kFullStrength));
    F1->AdoptHead(std::move(fill));
    group->Adopt(std::move(F1));
}

// The order matters: the outlines are cut first so that the fill is built from their cut shape,
// and the hatching is clipped last, on the copies. The work group is changed on the way.
std::unique_ptr<GGroup> GBarcode::HatchOutput(GGroup* work)
{
    CutByMask(work, 1);
    BuildHatchFill(work, LayerId(), Color(), Fill_Attr);
    std::unique_ptr<GGroup> G = NewOutputGroup();
    for (Position pos = work->FirstMember(true); pos; pos = work->NextMember(pos, true)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() != GT_GROUP) {
            G->Adopt(std::unique_ptr<GGraph>(CopyGraph(m)));
            continue;
        }
        // Groups are dissolved by one level, which also brings out the fills that BuildHatchFill
        // has put into a group of their own.
        GGroup* sub = static_cast<GGroup*>(m);
        for (Position p = sub->FirstMember(true); p; p = sub->NextMember(p, true))
            if (*p) G->Adopt(std::unique_ptr<GGraph>(CopyGraph(*p)));
    }
    ClipHatchByMask(G.get());
    return G;
}
