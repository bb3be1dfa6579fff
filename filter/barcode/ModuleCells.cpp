/*
 * Turns the cells of a 2-D symbol into shapes for an output group, in one of five forms. In the
 * outline form Cell collects the four sides of a square, cancelling a side that two cells share,
 * and Finish later chains the surviving sides into lines; the other forms write to the output
 * group at once. A hash index of corner points spares both steps a scan of the whole edge list. A
 * point budget, copied from a process-wide setting at construction, is charged cell by cell and
 * makes the owner fail when it runs out.
 */
#include "ModuleCells.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "GBarcode.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/DrillParams.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"

namespace {
// Carries high bits down into the low ones, because the slot index keeps just the low bits of the
// result.
inline uint64_t Mix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
}
}  // namespace

namespace {
constexpr double kPi = 3.14159265358979323846;
// Spirals of more laps than this are cut short (a pitch far below the cell side).
constexpr int kMaxSpiralPoints = 200000;
}  // namespace

namespace {
std::atomic<long> g_pointBudget{4000000};
}  // namespace

void ModuleCells::SetPointBudget(long points) { g_pointBudget = points; }

ModuleCells::ModuleCells(GBarcode& owner, GGroup* out, const CellParams& p)
    : budget_(g_pointBudget), owner_(owner), out_(out), p_(p), s_(owner.NarrowWidth)
{
    if (p_.form == 0) {
        outline_ = new GGroup();
        outline_->SetLayerId(owner.LayerId());
        outline_->SetProcess(owner.Process());
        outline_->SetUnit(owner.Unit());
        outline_->SetValid(owner.IsValid());
        outline_->SetColor(owner.Color());
    }
}

// Frees the group if Finish never ran; after Finish the pointer is null.
ModuleCells::~ModuleCells() { delete outline_; }

// x = 12.5 gives 12500, and so does 12.5000001. Different points may still share a key, so the
// edge searches compare the real points with PointsEqual afterwards.
ModuleCells::Key ModuleCells::KeyOf(const GPoint& p)
{
    // Grid points are sums of whole cell sides: a key of 1e-3 units finds equal ones.
    const int64_t x = std::llround(p.x * 1000.0), y = std::llround(p.y * 1000.0);
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL + Mix(static_cast<uint64_t>(y));
}


// Probes slot after slot until the key or an empty slot turns up. The loop ends because CornerOf
// keeps at least half of the slots empty.
ModuleCells::Corner* ModuleCells::FindCorner(Key key) const
{
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.corner < 0) return nullptr;
        if (s.key == key) return const_cast<Corner*>(&cornerList_[static_cast<size_t>(s.corner)]);
    }
}

void ModuleCells::Grow()
{
    std::vector<Slot> old;
    old.swap(slots_);
    // Starting at 1024 and doubling keeps the size a power of two, which size - 1 needs to work as
    // a bit mask.
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, -1});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.corner < 0) continue;
        size_t i = Mix(s.key) & mask;
        while (slots_[i].corner >= 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// Finds or creates the corner. The reference points into cornerList_, so it must not be kept
// across the adding of another corner.
ModuleCells::Corner& ModuleCells::CornerOf(Key key)
{
    if ((cornerList_.size() + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Mix(key) & mask;
    for (; slots_[i].corner >= 0; i = (i + 1) & mask)
        if (slots_[i].key == key) return cornerList_[static_cast<size_t>(slots_[i].corner)];
    slots_[i] = Slot{key, static_cast<long>(cornerList_.size())};
    cornerList_.emplace_back();
    return cornerList_.back();
}

void ModuleCells::Note(Key key, long edge)
{
    Corner& c = CornerOf(key);
    // A full corner first drops its cancelled edges, keeping the others in order; if eight are
    // still live, the new edge goes to overflow_.
    if (c.count == 8) {
        int live = 0;
        for (int i = 0; i < 8; ++i)
            if (edges_[c.edge[i]].alive) c.edge[live++] = c.edge[i];
        c.count = live;
    }
    if (c.count < 8)
        c.edge[c.count++] = edge;
    else
        overflow_[key].push_back(edge);
}

// Takes the lowest index over both stores, because a corner compacted by Note can hold newer edges
// than its overflow list does.
long ModuleCells::FirstEdgeAt(const GPoint& p) const
{
    const Key key = KeyOf(p);
    long best = -1;
    auto consider = [&](long e) {
        const Edge& edge = edges_[e];
        if (!edge.alive || (best >= 0 && e >= best)) return;
        if (PointsEqual(edge.a, p) || PointsEqual(edge.b, p)) best = e;
    };
    const Corner* c = FindCorner(key);
    if (!c) return -1;
    for (int i = 0; i < c->count; ++i) consider(c->edge[i]);
    auto more = overflow_.find(key);
    if (more != overflow_.end())
        for (long e : more->second) consider(e);
    return best;
}

// Looking up one end is enough, since Note files an edge under both. Ends are compared in either
// order because neighbouring cells run along their shared side in opposite directions. The same
// cell passed twice would cancel its own outline, so a cell must come once.
void ModuleCells::AddEdge(const GPoint& a, const GPoint& b)
{
    // A side shared with an earlier cell cancels it.
    const Key ka = KeyOf(a);
    long match = -1;
    auto consider = [&](long e) {
        const Edge& edge = edges_[e];
        if (!edge.alive || (match >= 0 && e >= match)) return;
        if ((PointsEqual(edge.a, a) || PointsEqual(edge.a, b)) && (PointsEqual(edge.b, a) || PointsEqual(edge.b, b)))
            match = e;
    };
    if (const Corner* c = FindCorner(ka)) {
        for (int i = 0; i < c->count; ++i) consider(c->edge[i]);
        auto more = overflow_.find(ka);
        if (more != overflow_.end())
            for (long e : more->second) consider(e);
    }
    if (match >= 0) {
        // The entry stays in the list as dead, so the indexes stored in the corners remain valid.
        edges_[match].alive = false;
        return;
    }
    const long index = static_cast<long>(edges_.size());
    edges_.push_back({a, b, true});
    Note(ka, index);
    Note(KeyOf(b), index);
}

void ModuleCells::Append(GGroup* g, GLine* line) const
{
    if (!g->AddTail(line)) delete line;
}

// The step is half the dot spacing: left 0, right 12 and m 3 give 2, so x is 2, 6 and 10. Above 10
// per side, 10 are made. The width sets the step for both directions, so the cell must be square.
void ModuleCells::ModuleDotCentres(double left, double bottom, double right, double top, int32_t m, std::vector<GPoint>& out)
{
    out.clear();
    if (m <= 1) {
        out.emplace_back((left + right) / 2, (bottom + top) / 2);
        return;
    }
    const int k = m < 10 ? m : 10;
    const double step = (right - left) / (2.0 * k);
    for (int b = 0; b < k; ++b)
        for (int a = 0; a < k; ++a) out.emplace_back(left + (2 * a + 1) * step, top - (2 * b + 1) * step);
}

// L, R, B and T are the centre lines of the outer lap, half a pitch inside the cell. X 0, Y 100, s
// 100, d 20 and corner 0 give (20,20), (10,20), (10,90), (90,90), (90,10); then L moves to 30 and
// (30,10) follows. The result has eleven points and ends at (50,50), since moving R to 50 would
// leave no width.
std::vector<GPoint> ModuleCells::SpiralPoints(double X, double Y, double s, double d, uint32_t corner)
{
    std::vector<GPoint> pts;
    if (corner > 3 || !(d > 0)) return pts;
    double L = X + d / 2, R = X + s - d / 2, B = Y - s + d / 2, T = Y - d / 2;
    switch (corner) {
    case 0: pts = {{L + d / 2, B + d / 2}, {L, B + d / 2}, {L, T}, {R, T}, {R, B}}; break;
    case 1: pts = {{L + d / 2, T - d / 2}, {L + d / 2, T}, {R, T}, {R, B}, {L, B}}; break;
    case 2: pts = {{R - d / 2, B + d / 2}, {R - d / 2, B}, {L, B}, {L, T}, {R, T}}; break;
    default: pts = {{R - d / 2, T - d / 2}, {R, T - d / 2}, {R, B}, {L, B}, {L, T}}; break;
    }
    // Sides move inward in the order left, top, right, bottom, starting by corner;
    // after a side moves the corner it now ends at is added.
    static const int firstSide[4] = {0, 1, 3, 2};
    for (int side = firstSide[corner]; static_cast<int>(pts.size()) < kMaxSpiralPoints; side = (side + 1) % 4) {
        switch (side) {
        case 0: L += d; break;
        case 1: T -= d; break;
        case 2: R -= d; break;
        default: B += d; break;
        }
        const bool across = side == 0 || side == 2;
        // Tested before the corner is added, so a side that leaves less than 20 units to its
        // opposite ends the spiral without a point.
        if ((across ? R - L : T - B) < 20.0) break;
        switch (side) {
        case 0: pts.emplace_back(L, B); break;
        case 1: pts.emplace_back(L, T); break;
        case 2: pts.emplace_back(R, T); break;
        default: pts.emplace_back(R, B); break;
        }
    }
    return pts;
}

// A request equal to what is left passes. A refused one empties the budget, so the cells that
// follow are refused too.
bool ModuleCells::Spend(long points)
{
    if (budget_ < points) {
        budget_ = 0;
        owner_.Fail(kBarcodeBadOption);
        return false;
    }
    budget_ -= points;
    return true;
}

void ModuleCells::Cell(double left, double top)
{
    const double s = s_;
    // Mirrors ModuleDotCentres with its limit of 10 per side. Three small squares per side are
    // charged 5 * 9 = 45 points.
    const long perCell = p_.perSide < 2 ? 1 : (p_.perSide < 10 ? p_.perSide * p_.perSide : 100);
    static const long kCost[5] = {4, 1, 40, 8, 5};   // points a cell or dot makes, about
    // The form is tested first because a value above 4 has no entry in kCost; such a cell costs
    // and draws nothing.
    if (p_.form < 5 && !Spend(kCost[p_.form] * (p_.form == 0 || p_.form == 3 ? 1 : perCell))) return;
    const double right = left + s, bottom = top - s;
    switch (p_.form) {
    case Outline: {
        const GPoint tl(left, top), tr(right, top), br(right, bottom), bl(left, bottom);
        AddEdge(tl, tr);
        AddEdge(tr, br);
        AddEdge(br, bl);
        AddEdge(bl, tl);
        break;
    }
    case TimedDots: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, p_.perSide, centres);
        for (const GPoint& c : centres) {
            GDrill* drill = new GDrill();
            DrillParams dp;
            drill->GetDrillParams(dp);
            dp.point = c;
            dp.drill_time = p_.delay;
            drill->SetDrillParams(dp);
            drill->SetLayerId(owner_.LayerId());
            drill->SetProcess(owner_.Process());
            drill->SetDomain(owner_.Domain());
            if (!out_->AddTail(drill)) delete drill;
        }
        break;
    }
    case CircleDots: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, p_.perSide, centres);
        const uint32_t m = p_.perSide < 1 ? 1u : static_cast<uint32_t>(p_.perSide);
        // Integer division comes before the cast: radius 100 with 3 dots per side gives 33.
        const double r = static_cast<double>(p_.radius / m);
        for (const GPoint& c : centres) {
            ArcParams ap;
            InitArcParams(&ap);
            ap.center = c;
            ap.radius_a = ap.radius_b = r;
            // The arc runs from 45 to 405 degrees, one full turn.
            ap.angle1 = kPi / 4;
            ap.angle2 = 2.25 * kPi;
            ap.rotate = 0;
            GEllipse ellipse;
            ellipse.SetArc(ap);
            ellipse.SetLayerId(owner_.LayerId());
            ellipse.SetProcess(owner_.Process());
            ellipse.SetDomain(owner_.Domain());
            ellipse.SetUnit(owner_.Unit());
            ellipse.Explode(out_, nullptr, 0x40);
        }
        break;
    }
    case Spiral: {
        // A lap narrows the square by two pitches and adds four points, about 2 * s / pitch in
        // all, and the test asks for twice that: 20 for s 100 and pitch 20, where 11 are made.
        // Asking Spend for one point more than is left forces its failure path.
        if (budget_ < 4.0 * s / p_.pitch) {   // the spiral would not fit what is left
            Spend(budget_ + 1);
            break;
        }
        const GPoint centre(left + s / 2, top - s / 2);
        const long made = p_.qr ? owner_.AddQrModuleSpiral(out_, centre) : owner_.AddModuleSpiral(out_, centre);
        Spend(made);
        break;
    }
    case SmallSquares: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, p_.perSide, centres);
        const int32_t m = p_.perSide < 1 ? 1 : p_.perSide;
        const double a = p_.square / (2.0 * m);
        for (const GPoint& c : centres) {
            GLine* line = owner_.NewLine();
            const GPoint pts[5] = {{c.x - a, c.y + a}, {c.x + a, c.y + a}, {c.x + a, c.y - a}, {c.x - a, c.y - a},
                                   {c.x - a, c.y + a}};
            for (const GPoint& p : pts) line->AddPointValue(p);
            line->SetClosed(1);
            Append(out_, line);
        }
        break;
    }
    default: break;
    }
}

// One spiral line for the cell around the centre, appended to the group; the
// number of points made.
static long AddSpiral(GBarcode& b, GGroup* group, const GPoint& centre, uint32_t pitch, uint32_t corner)
{
    const double s = b.NarrowWidth;
    const std::vector<GPoint> pts = ModuleCells::SpiralPoints(centre.x - s / 2, centre.y + s / 2, s, pitch, corner);
    if (pts.empty()) return 0;
    GLine* line = b.NewLine();
    line->ReservePoints(static_cast<uint32_t>(pts.size()));
    for (const GPoint& p : pts) line->AddPointValue(p);
    if (!group->AddTail(line)) delete line;
    return static_cast<long>(pts.size());
}

// Pitch and start corner come from the owner's fields, not from CellParams, so p_.pitch has to
// agree with them for the estimate in Cell to hold.
long GBarcode::AddModuleSpiral(GGroup* group, const GPoint& centre)
{
    return AddSpiral(*this, group, centre, DM_FillInterval, DM_DotBegin);
}

long GBarcode::AddQrModuleSpiral(GGroup* group, const GPoint& centre)
{
    return AddSpiral(*this, group, centre, QRCode_Interval, QRCode_DotBegin);
}

// Each edge still live starts a line, which is followed from end to end until it returns to its
// first point. Two cells side by side leave six live edges, which become one closed line of seven
// points, the last repeating the first. It belongs after the last cell; a second call does
// nothing.
void ModuleCells::Finish()
{
    if (p_.form != 0 || !outline_) return;
    for (size_t head = 0; head < edges_.size(); ++head) {
        if (!edges_[head].alive) continue;
        Edge& f = edges_[head];
        f.alive = false;
        GLine* line = owner_.NewLine();
        const GPoint first = f.a;
        line->AddPointValue(f.a);
        line->AddPointValue(f.b);
        GPoint current = f.b;
        while (!PointsEqual(current, first)) {
            const long e = FirstEdgeAt(current);
            if (e < 0) break;   // no edge continues: the line ends open
            Edge& next = edges_[e];
            // Marked as used before the next search, which would otherwise find this edge again
            // and walk back along it.
            next.alive = false;
            current = PointsEqual(next.a, current) ? next.b : next.a;
            line->AddPointValue(current);
        }
        if (PointsEqual(current, first)) line->SetClosed(1);
        Append(outline_, line);
    }
    edges_.clear();
    slots_.clear();
    cornerList_.clear();
    overflow_.clear();
    // The output group takes ownership, or the refused group is freed here; the null pointer then
    // keeps the destructor from freeing it again.
    if (!out_->AddTail(outline_)) delete outline_;
    outline_ = nullptr;
}
