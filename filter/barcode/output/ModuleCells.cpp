/*
 * Turns the cells of a 2-D symbol into shapes, in the fill mode chosen by the cell parameters. A
 * builder constructs one ModuleCells, calls Cell for each module to be filled and then Finish.
 * Dots, circles, squares and spirals go to the output group at once, while outline mode only
 * records cell sides, cancels those shared by neighbours and leaves the linking into lines to
 * Finish. A point budget, copied at construction, limits how much one symbol may produce.
 */
#include "ModuleCells.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "filter/barcode/GBarcode.h"
#include "filter/platform/FilterAngles.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/DrillParams.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"

namespace {
// Spirals of more laps than this are cut short (a pitch far below the cell side).
constexpr int kMaxSpiralPoints = 200000;
}  // namespace

namespace {
// Shared by the whole process. Each ModuleCells takes its own copy when constructed, so a change
// affects only symbols begun later.
std::atomic<long> g_pointBudget{4000000};
}  // namespace

void ModuleCells::SetPointBudget(long points) { g_pointBudget = points; }

ModuleCells::ModuleCells(GBarcode& owner, GGroup* out, const CellParams& p, int64_t cols, int64_t rows)
    : m_budget(g_pointBudget), m_owner(owner), m_out(out), m_p(p), m_s(owner.NarrowWidth)
{
    if (m_p.form == ModuleFillMode::Outline) {
        m_outline = std::make_unique<GGroup>();
        m_outline->SetLayerId(owner.LayerId());
        m_outline->SetProcess(owner.Process());
        m_outline->SetUnit(owner.Unit());
        m_outline->SetValid(owner.IsValid());
        m_outline->SetColor(owner.Color());
        // Cells may run from -1 to cols because of the reversed ring. That makes cols + 2 cells
        // and cols + 3 corners across: 24 for 21 columns.
        m_cornerCols = (cols < 0 ? 0 : cols) + 3;
        m_cornerRows = (rows < 0 ? 0 : rows) + 3;
    }
}

// Defined here, where GGroup is a complete type, as deleting the group held by m_outline requires.
ModuleCells::~ModuleCells() = default;

// Each grid corner owns two slots, one for the side running right from it and one for the side
// running down. A slot holds an index into m_edges, or -1 when no live edge lies there. With 24
// corners per row, corner (2, 1) has slots 52 and 53.
int32_t& ModuleCells::SideSlot(uint32_t x, uint32_t y, bool horizontal)
{
    return m_sides[(static_cast<size_t>(y) * static_cast<size_t>(m_cornerCols) + x) * 2 + (horizontal ? 0 : 1)];
}

void ModuleCells::EdgeEnd(const Edge& e, bool end, uint32_t& x, uint32_t& y) const
{
    // Corner k of a cell, clockwise from the top left: k and k + 1 bound side k.
    static const uint32_t dx[4] = {0, 1, 1, 0}, dy[4] = {0, 0, 1, 1};
    const OutlineCell& c = m_cells[e.cell];
    // Sides are numbered top, right, bottom, left. The mask wraps the end of side 3 from corner 4
    // back to corner 0.
    const int k = (e.side + (end ? 1 : 0)) & 3;
    x = c.x + dx[k];
    y = c.y + dy[k];
}

// The same corner as EdgeEnd finds, in drawing coordinates. Lines are linked by the whole-number
// corners, so rounding in these values cannot break a chain.
GPoint ModuleCells::EdgePoint(const Edge& e, bool end) const
{
    const OutlineCell& c = m_cells[e.cell];
    const double right = c.left + m_s, bottom = c.top - m_s;
    switch ((e.side + (end ? 1 : 0)) & 3) {
    case 0: return GPoint(c.left, c.top);
    case 1: return GPoint(right, c.top);
    case 2: return GPoint(right, bottom);
    default: return GPoint(c.left, bottom);
    }
}

// Two neighbours reach the same slot for their common side: the right side of cell x and the left
// side of cell x + 1 both use the vertical slot at x + 1.
int32_t& ModuleCells::EdgeSlot(const Edge& e)
{
    const OutlineCell& c = m_cells[e.cell];
    return SideSlot(c.x + (e.side == 1 ? 1 : 0), c.y + (e.side == 2 ? 1 : 0), e.side == 0 || e.side == 2);
}

void ModuleCells::AddEdge(uint32_t cell, uint8_t side)
{
    int32_t& slot = EdgeSlot(Edge{cell, side, true});
    // A side shared with an earlier cell cancels it.
    if (slot >= 0) {
        // The dead edge stays in the list, because the slots hold indexes that erasing it would
        // shift. Sides toggle, so a cell handed in twice would cancel itself; each cell must come
        // once.
        m_edges[static_cast<size_t>(slot)].alive = false;
        slot = -1;
        return;
    }
    slot = static_cast<int32_t>(m_edges.size());
    m_edges.push_back({cell, side, true});
}

// Looks at the up to four sides that meet in the corner and takes the one added first. This
// settles the path where two cells touch only by a corner and four live edges meet.
int32_t ModuleCells::FirstEdgeAt(uint32_t x, uint32_t y)
{
    int32_t best = -1;
    auto consider = [&](int32_t e) {
        if (e >= 0 && (best < 0 || e < best)) best = e;
    };
    consider(SideSlot(x, y, true));
    consider(SideSlot(x, y, false));
    if (x > 0) consider(SideSlot(x - 1, y, true));
    if (y > 0) consider(SideSlot(x, y - 1, false));
    return best;
}

void ModuleCells::ModuleDotCentres(double left, double bottom, double right, double top, int32_t m, std::vector<GPoint>& out)
{
    out.clear();
    if (m <= 1) {
        out.emplace_back((left + right) / 2, (bottom + top) / 2);
        return;
    }
    // At most 10 dots per side, so 100 in a cell; the cost in Cell uses the same limit.
    const int k = m < 10 ? m : 10;
    // Half the distance between dots, which puts the outer dots half a distance from the cell's
    // border. A cell from 0 to 100 with m = 2 has step 25 and centres at 25 and 75.
    const double step = (right - left) / (2.0 * k);
    for (int b = 0; b < k; ++b)
        for (int a = 0; a < k; ++a) out.emplace_back(left + (2 * a + 1) * step, top - (2 * b + 1) * step);
}

// X and Y are the top left of a cell of side s, and d is the pitch. The start is bottom left, top
// left, bottom right or top right for corner 0 to 3, and the path runs clockwise inward. With X =
// 0, Y = 100, s = 100, d = 10 and corner 0, the first lap ends at (95, 5), then L becomes 15 and
// (15, 5) follows.
std::vector<GPoint> ModuleCells::SpiralPoints(double X, double Y, double s, double d, uint32_t corner)
{
    std::vector<GPoint> pts;
    // Written as a negation so that NaN is refused along with zero and negative pitches; a pitch
    // of zero would never close in.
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
        // The spiral ends when the span just narrowed falls below 20 units. The test comes before
        // the point is added, so the last move leaves no point behind.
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

// A charge that does not fit empties the budget and reports a failure on the barcode, so later
// charges above zero fail as well.
bool ModuleCells::Spend(long points)
{
    if (m_budget < points) {
        m_budget = 0;
        m_owner.Fail(kBarcodeBadOption);
        return false;
    }
    m_budget -= points;
    return true;
}

void ModuleCells::Cell(double left, double top, int64_t col, int64_t row)
{
    const double s = m_s;
    // Matches the number of centres ModuleDotCentres makes: 9 for 3 per side, and 100 from 10 per
    // side on.
    const long perCell = m_p.perSide < 2 ? 1 : (m_p.perSide < 10 ? m_p.perSide * m_p.perSide : 100);
    // Indexed by the numeric value of the fill mode, so the order must follow the enumeration.
    // IsNamedFillMode is tested first and keeps other values from indexing the table.
    static const long kCost[5] = {4, 1, 40, 8, 5};   // points a cell or dot makes, about
    const bool onePerCell = m_p.form == ModuleFillMode::Outline || m_p.form == ModuleFillMode::Spiral;
    if (IsNamedFillMode(m_p.form) && !Spend(kCost[uint32_t(m_p.form)] * (onePerCell ? 1 : perCell))) return;
    const double right = left + s, bottom = top - s;
    switch (m_p.form) {
    case ModuleFillMode::Outline: {
        // Grid corner of the top left: columns and rows from -1 become 0 on.
        if (col < -1 || row < -1 || col + 3 > m_cornerCols || row + 3 > m_cornerRows) break;
        // Made with the first cell: an empty matrix may declare any size.
        if (m_sides.empty()) m_sides.assign(static_cast<size_t>(m_cornerCols * m_cornerRows * 2), -1);
        const uint32_t cell = static_cast<uint32_t>(m_cells.size());
        // The shift by one maps the ring column and row -1 to 0, so corner indexes are never
        // negative.
        m_cells.push_back({left, top, static_cast<uint32_t>(col + 1), static_cast<uint32_t>(row + 1)});
        for (uint8_t side = 0; side < 4; ++side) AddEdge(cell, side);
        break;
    }
    case ModuleFillMode::TimedDots: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, m_p.perSide, centres);
        for (const GPoint& c : centres) {
            auto drill = std::make_unique<GDrill>();
            // The drill's own parameters are read first, so that those not set here keep their
            // values.
            DrillParams dp;
            drill->GetDrillParams(dp);
            dp.point = c;
            dp.drill_time = m_p.delay;
            drill->SetDrillParams(dp);
            drill->SetLayerId(m_owner.LayerId());
            drill->SetProcess(m_owner.Process());
            drill->SetDomain(m_owner.Domain());
            m_out->Adopt(std::move(drill));
        }
        break;
    }
    case ModuleFillMode::CircleDots: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, m_p.perSide, centres);
        const uint32_t m = m_p.perSide < 1 ? 1u : static_cast<uint32_t>(m_p.perSide);
        const double r = static_cast<double>(m_p.radius / m);
        for (const GPoint& c : centres) {
            ArcParams ap;
            InitArcParams(&ap);
            ap.center = c;
            ap.radius_a = ap.radius_b = r;
            // From a quarter of pi to 2.25 pi is one full turn, starting at 45 degrees.
            ap.angle1 = kPi / 4;
            ap.angle2 = 2.25 * kPi;
            ap.rotate = 0;
            GEllipse ellipse;
            ellipse.SetArc(ap);
            ellipse.SetLayerId(m_owner.LayerId());
            ellipse.SetProcess(m_owner.Process());
            ellipse.SetDomain(m_owner.Domain());
            ellipse.SetUnit(m_owner.Unit());
            ellipse.Explode(m_out, nullptr, ExplodeMode::Grey);
        }
        break;
    }
    case ModuleFillMode::Spiral: {
        // A lap takes four points and narrows the cell by two pitches, so about 2 * s / pitch
        // points are expected and the test asks for twice that. With s = 300 and pitch 10 it wants
        // 120 left. A zero pitch gives infinity and ends here too.
        if (m_budget < 4.0 * s / m_p.pitch) {   // the spiral would not fit what is left
            // One more than what is left can never be paid, so this call reports the failure and
            // empties the budget.
            Spend(m_budget + 1);
            break;
        }
        const GPoint centre(left + s / 2, top - s / 2);
        const long made = m_p.qr ? m_owner.AddQrModuleSpiral(m_out, centre) : m_owner.AddModuleSpiral(m_out, centre);
        Spend(made);
        break;
    }
    case ModuleFillMode::SmallSquares: {
        std::vector<GPoint> centres;
        ModuleDotCentres(left, bottom, right, top, m_p.perSide, centres);
        const int32_t m = m_p.perSide < 1 ? 1 : m_p.perSide;
        // Half the side of one small square, the set size being divided among the dots per side:
        // 240 with 2 per side gives a = 60, a square of 120.
        const double a = m_p.square / (2.0 * m);
        for (const GPoint& c : centres) {
            std::unique_ptr<GLine> line = m_owner.NewLine();
            const GPoint pts[5] = {{c.x - a, c.y + a}, {c.x + a, c.y + a}, {c.x + a, c.y - a}, {c.x - a, c.y - a},
                                   {c.x - a, c.y + a}};
            for (const GPoint& p : pts) line->AddPointValue(p);
            line->SetClosed(1);
            m_out->Adopt(std::move(line));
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
    // SpiralPoints wants the top left corner, so half a module is taken back from the centre.
    const std::vector<GPoint> pts = ModuleCells::SpiralPoints(centre.x - s / 2, centre.y + s / 2, s, pitch, corner);
    // A corner above 3 or a zero pitch yields no points; nothing is added and nothing charged.
    if (pts.empty()) return 0;
    std::unique_ptr<GLine> line = b.NewLine();
    line->ReservePoints(static_cast<uint32_t>(pts.size()));
    for (const GPoint& p : pts) line->AddPointValue(p);
    group->Adopt(std::move(line));
    return static_cast<long>(pts.size());
}

long GBarcode::AddModuleSpiral(GGroup* group, const GPoint& centre)
{
    return AddSpiral(*this, group, centre, DM_FillInterval, DM_DotBegin);
}

long GBarcode::AddQrModuleSpiral(GGroup* group, const GPoint& centre)
{
    return AddSpiral(*this, group, centre, QRCode_Interval, QRCode_DotBegin);
}

// Links the remaining sides into lines, starting each from the oldest live edge. A lone cell gives
// one closed line of five points. Two cells side by side lose their common side and give six
// edges, so seven points, with the points along straight runs kept.
void ModuleCells::Finish()
{
    if (m_p.form != ModuleFillMode::Outline || !m_outline) return;
    // Clears the mark and the slot together, so that neither the outer loop nor FirstEdgeAt can
    // use an edge twice.
    auto kill = [&](Edge& e) {
        e.alive = false;
        EdgeSlot(e) = -1;
    };
    for (size_t head = 0; head < m_edges.size(); ++head) {
        if (!m_edges[head].alive) continue;
        Edge& f = m_edges[head];
        kill(f);
        std::unique_ptr<GLine> line = m_owner.NewLine();
        uint32_t firstX, firstY, x, y;
        EdgeEnd(f, false, firstX, firstY);
        EdgeEnd(f, true, x, y);
        line->AddPointValue(EdgePoint(f, false));
        line->AddPointValue(EdgePoint(f, true));
        while (x != firstX || y != firstY) {
            const int32_t e = FirstEdgeAt(x, y);
            if (e < 0) break;   // no edge continues: the line ends open
            Edge& next = m_edges[static_cast<size_t>(e)];
            kill(next);
            uint32_t sx, sy;
            EdgeEnd(next, false, sx, sy);
            // Edges run clockwise around their own cell. One that meets the current corner with
            // its end is walked backwards, and its start becomes the new corner.
            const bool forward = sx == x && sy == y;
            EdgeEnd(next, forward, x, y);
            line->AddPointValue(EdgePoint(next, forward));
        }
        if (x == firstX && y == firstY) line->SetClosed(1);
        m_outline->Adopt(std::move(line));
    }
    m_edges.clear();
    m_cells.clear();
    m_sides.clear();
    // The move leaves m_outline null, so a second call returns at the top.
    m_out->Adopt(std::move(m_outline));
}
