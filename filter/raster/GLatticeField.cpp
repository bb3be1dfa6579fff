#include <cmath>
#include <utility>
#include <vector>

#include "DotStrokes.h"
#include "GLattice.h"
#include "SweepCode.h"
#include "HatchSweep.h"
#include "OutlineInsideTest.h"
#include "WalkBounds.h"
#include "filter/core/GGroup.h"
#include "filter/platform/DrawContext.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using drawfilter::platform::Brush;
using drawfilter::platform::Pen;
using drawfilter::platform::PenStyle;
using dotstroke::Advances;
using hatchsweep::kMaxPoints;

namespace {
struct Sizes {
    double h, w;
};

// Rows (or columns) laid outwards from the middle of the box. The gap starts at
// its base value, grows by its gradient each row and never drops under 200; the
// first row sits half a gap from the middle. Stops past the box edge, on a gap
// that is no longer positive, or when rounding keeps the row in place.
struct Walk {
    double base, grads, centre, dir, bound;
    bool staggerOdd;   // which walk indices are the staggered rows or columns
};

// The least number of positions a walk lays, erring short: its gaps never exceed the
// first one (at least 200) plus the gradient's sum. Before the walk, so that a field the
// point limit cannot finish is not started.
double LeastPositions(const Walk& w)
{
    if (!std::isfinite(w.base) || !std::isfinite(w.grads) || !std::isfinite(w.centre)) return 0;
    const double reach = w.dir < 0 ? w.centre - w.bound : w.bound - w.centre;
    if (!(reach >= 0)) return 0;
    const double first = w.base / 2, gap = std::max(w.base, 200.0);
    if (w.grads >= 0) return walkbound::PositionsBelow(first, gap + w.grads, w.grads, reach);
    // Shrinking gaps stop at 200, or end the walk once a step would not be positive.
    if (w.grads > -200) return walkbound::PositionsBelow(first, gap, 0, reach);
    return 0;
}

class SpeckWalker {
public:
    SpeckWalker(double heightGrads, double widthGrads) : m_hg(heightGrads), m_wg(widthGrads) {}
    bool Overflow() const { return m_overflow; }
    uint64_t Steps() const { return m_steps; }

    // use(position, stagger distance, staggered, sizes) at each position.
    template <typename F>
    void Run(const Walk& w, Sizes& sz, F use)
    {
        double d = w.base, pos = w.centre + w.dir * d / 2;
        for (uint64_t idx = 0; !m_overflow; ++idx) {
            if (++m_steps > kMaxPoints) {
                m_overflow = true;
                break;
            }
            if (d < 200) d = 200;
            if (!std::isfinite(pos) || !std::isfinite(d)) break;
            if (w.dir < 0 ? pos < w.bound : pos > w.bound) break;
            if (sz.h < 50) sz.h = 50;
            if (sz.w < 50) sz.w = 50;
            use(pos, d, ((idx & 1) != 0) == w.staggerOdd, sz);
            if (std::fabs(w.grads) > 0.000009) {
                sz.h += m_hg;
                sz.w += m_wg;
            }
            d += w.grads;
            if (!(d > 0)) break;
            const double next = pos + w.dir * d;
            if (!Advances(pos, next, w.dir)) break;
            pos = next;
        }
    }

private:
    double m_hg, m_wg;
    uint64_t m_steps = 0;
    bool m_overflow = false;
};
} // namespace

void GLattice::LaySpecks() const
{
    m_speckWidthMin = 100000.0;
    m_speckWidthMax = 0.0;
    m_pointLine = std::make_unique<GLine>();
    m_pointLine->SetColor(Color());
    m_workSteps = 0;
    const GBox box = CachedBox();
    const double cx = (box.min.x + box.max.x) / 2 + center_offset_x;
    const double cy = (box.min.y + box.max.y) / 2 + center_offset_y;
    const Walk rows[2] = {{drow_interval_base, drow_interval_grads, cy, -1, box.min.y, true},
                          {urow_interval_base, urow_interval_grads, cy, 1, box.max.y, false}};
    const Walk cols[2] = {{lcolumn_interval_base, lcolumn_interval_grads, cx, -1, box.min.x, true},
                          {rcolumn_interval_base, rcolumn_interval_grads, cx, 1, box.max.x, false}};
    OutlineInsideTest inside(m_edges);
    SpeckWalker walker(speck_height_grads, speck_width_grads);
    auto place = [&](double x, double e, bool colStaggered, double y, double d, bool rowStaggered, const Sizes& sz) {
        if (row_mismatch && rowStaggered) x += e / 2;
        if (column_mismatch && colStaggered) y += d / 2;
        if (!inside.Inside(x, y, false)) return;
        m_pointLine->AddPointValue(GPoint(x, y, sz.w, dotstroke::Strength(sz.h * kFullStrength)));
        if (sz.w < m_speckWidthMin) m_speckWidthMin = sz.w;
        if (sz.w > m_speckWidthMax) m_speckWidthMax = sz.w;
    };
    const bool columnsFirst = work_mode == kLatticeSpeckStrokes && sweep_dir == kSweepColumnsAlternating;
    const Walk* outer = columnsFirst ? cols : rows;
    const Walk* inner = columnsFirst ? rows : cols;
    // Every outer position walks both inner walks: a field whose steps would pass the point
    // limit ends before the first, empty as the limit would leave it.
    const double outerLeast = LeastPositions(outer[0]) + LeastPositions(outer[1]);
    const double innerLeast = LeastPositions(inner[0]) + LeastPositions(inner[1]);
    if (!(outerLeast * (1 + innerLeast) <= double(kMaxPoints))) return;
    for (int o = 0; o < 2; ++o) {
        Sizes outerSizes{speck_height_base, speck_width_base};
        walker.Run(outer[o], outerSizes, [&](double u, double du, bool uStag, Sizes& usz) {
            for (int i = 0; i < 2; ++i) {
                Sizes innerSizes = usz;
                walker.Run(inner[i], innerSizes, [&](double v, double dv, bool vStag, Sizes& vsz) {
                    if (columnsFirst) place(u, du, uStag, v, dv, vStag, vsz);
                    else place(v, dv, vStag, u, du, uStag, vsz);
                });
            }
        });
    }
    // More positions than the point limit leave the field empty rather than exhaust memory.
    if (walker.Overflow()) m_pointLine->RemoveAllPoints();
    m_workSteps = walker.Steps();
}

bool GLattice::RingsExceedLimit() const
{
    using namespace walkbound;
    // Ring k has speck s0 + k sg, blank g0 + k gg, distance d0 + k dg and radius
    // r0 + k d0 + dg k (k + 1) / 2 (the first radius is the first distance).
    const double r0 = interval_base, d0 = interval_base, s0 = speck_base, g0 = blank_base;
    const double dg = interval_grads, sg = speck_grads, gg = blank_grads;
    for (double v : {r0, s0, g0, dg, sg, gg})
        if (!(std::fabs(v) < 1e12)) return false;
    const double reach = std::min(radius, 1e12);   // below it a step of 2 kMinStep always moves r
    const double least = 2 * dotstroke::kMinStep;
    if (!(reach > r0 && d0 >= 0 && d0 + dg >= least)) return false;
    // Rings the walk lays before a speck or blank below 10, a distance too short
    // to move on, or the radius stops it; past twice the limit is far enough.
    const double cap = 2 * double(kMaxPoints);
    const double moving = 1 + TermsAtLeast(d0 + dg, dg, least, cap);
    const double within = dg >= 0 ? PositionsBelow(r0, d0 + dg, dg, reach) : PositionsBelow(r0, d0, 0, reach);
    const double rings =
        Shy(std::min({TermsAtLeast(s0, sg, 10, cap), TermsAtLeast(g0, gg, 10, cap), moving, within, cap}));
    if (rings > double(kMaxPoints) + 1 || (edge >= 2 && double(edge) * rings > double(kMaxPoints))) return true;
    if (edge == 2 || rings < 2) return false;
    // Radii grow by at least the least distance of the walk; speck plus blank is
    // at most the greater of the first and last ring's.
    const double dMin = std::min(d0 + dg, d0 + (rings - 1) * dg);
    const double gsMax = std::max(s0 + g0, s0 + g0 + (rings - 1) * (sg + gg));
    // Specks of ring radius r: at least perUnit r - offset, laid once perUnit r reaches least.
    double perUnit, offset, fewest;
    if (edge == 1) {
        // Circles: floor(2 pi r / (g + s)) specks on each ring of at least 3.
        perUnit = 2 * kPi / gsMax;
        offset = 1;
        fewest = 3;
    } else {
        // Polygons: on each of m sides of length 2 r sin(pi / m), floor(side / (g + s) + 0.5)
        // specks once that is 1. A side is the difference of two corners, so the
        // corners and their angles must be near enough for it to keep its precision.
        if (!(edge <= 1000 && std::fabs(rotate) < 1e6 && std::fabs(center.x) < 1e9 && std::fabs(center.y) < 1e9))
            return false;
        const double m = double(edge);
        perUnit = m * 2 * std::sin(kPi / m) / gsMax;
        offset = 0.501 * m;
        fewest = 0.501 * m;
    }
    perUnit *= 1 - 1e-6;
    if (!(perUnit > 0 && dMin >= least)) return false;
    const double first = std::max(0.0, std::ceil((fewest / perUnit - r0) / dMin));
    if (first >= rings) return false;
    const double n = rings - first;
    const double radiusSum = n * r0 + dMin * (rings * (rings - 1) - first * (first - 1)) / 2;
    return perUnit * radiusSum - offset * n > double(kMaxPoints);
}

void GLattice::LayRings() const
{
    if (edge == 2) return;
    m_pointLine = std::make_unique<GLine>();
    m_pointLine->SetColor(Color());
    m_workSteps = 0;
    if (edge == 0 || RingsExceedLimit()) return;
    double r = interval_base, d = interval_base, s = speck_base, g = blank_base;
    uint64_t k = 0, count = 0, steps = 0;
    bool overflow = false;
    const uint32_t m = edge;
    while (r < radius) {
        // A value that is not finite would keep the rings going.
        if (!std::isfinite(r) || !std::isfinite(d) || !std::isfinite(s) || !std::isfinite(g)) break;
        if (d < 0 || s < 10 || g < 10) break;
        const uint32_t strength = dotstroke::Strength(s * 500);
        if (m == 1) {
            const double phi = kPi / 18 * double(k + 1);
            const double nd = r * 2 * kPi / (g + s);
            ++steps;
            if (nd >= 3) {
                if (nd > double(kMaxPoints - count)) {
                    overflow = true;
                    break;
                }
                const uint64_t n = uint64_t(nd);
                for (uint64_t i = 0; i < n; ++i) {
                    double t = 2 * kPi * double(i) / double(n) + phi;
                    if (k & 1) t += kPi / double(n);
                    m_pointLine->AddPointValue(
                        GPoint(center.x + r * std::cos(t), center.y + r * std::sin(t), t + kPi / 2, strength));
                }
                count += n;
            }
        } else {
            // Every side costs a step, so billions of sides end at the limit.
            if (double(m) > double(kMaxPoints - steps)) {
                overflow = true;
                break;
            }
            steps += m;
            for (uint32_t j = 0; j < m && !overflow; ++j) {
                const double a0 = rotate + j * 2 * kPi / m, a1 = a0 + 2 * kPi / m;
                const GPoint p0(center.x + r * std::cos(a0), center.y + r * std::sin(a0));
                const GPoint p1(center.x + r * std::cos(a1), center.y + r * std::sin(a1));
                const double qd = std::hypot(p1.x - p0.x, p1.y - p0.y) / (g + s) + 0.5;
                if (!(qd >= 1)) continue;
                if (qd > double(kMaxPoints - count)) {
                    overflow = true;
                    break;
                }
                const uint64_t q = uint64_t(qd);
                const double dir = a0 + kPi / m + kPi / 2;
                for (uint64_t i = 0; i < q; ++i) {
                    const double t = double(4 * i + ((k & 1) ? 1 : 3)) / double(4 * q);
                    m_pointLine->AddPointValue(
                        GPoint(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, dir, strength));
                }
                count += q;
            }
            if (overflow) break;
        }
        s += speck_grads;
        g += blank_grads;
        d += interval_grads;
        const double nr = r + d;
        ++k;
        // Rings at one radius again only while the distance can still grow.
        if (!Advances(r, nr, 1) && !(interval_grads > 0)) break;
        if (k > kMaxPoints) {
            overflow = true;
            break;
        }
        r = nr;
    }
    if (overflow) m_pointLine->RemoveAllPoints();
    m_workSteps = steps + count;
}

std::unique_ptr<GLine> GLattice::BuildOutput()
{
    if (!m_pointLine) {
        if (work_mode == kLatticeRings) LayRings();
        else LaySpecks();
    }
    const GBox box = CachedBox();
    std::vector<GPoint> specks = m_pointLine ? dotstroke::PointsOf(*m_pointLine) : std::vector<GPoint>();
    const dotstroke::Frame frame = dotstroke::CornerFrame(box, start_corner);
    std::unique_ptr<GLine> line;
    if (work_mode == kLatticeRings) {
        line = MakeOutputLine(0, 0, 1, false);
        dotstroke::DashStrokes(specks, *line);
    } else if (work_mode == kLatticeSpeckStrokes) {
        const bool columns = sweep_dir != kSweepRowsAlternating;
        line = MakeOutputLine(columns ? 0 : 0xF0, columns ? 3 : 1, 1, true);
        const dotstroke::Grade grade{m_speckWidthMin, m_speckWidthMax, 9998.0, 1.0};
        dotstroke::RowStrokes(std::move(specks), frame, columns, grade, *line);
    } else {
        line = MakeOutputLine(0xF0, sweep_dir, 0, true);
        if (sweep_dir >= kSweepRowsAlternating && sweep_dir <= kSweepColumns) {
            dotstroke::ScanSettings scan;
            scan.heightDivisor = kFullStrength;
            scan.columns = sweep_dir >= kSweepColumnsAlternating;
            scan.lo = scan.columns ? box.min.x : box.min.y;
            scan.hi = scan.columns ? box.max.x : box.max.y;
            scan.pitch = 25400.0 / sweep_prec;
            scan.alternate = sweep_dir == kSweepRowsAlternating || sweep_dir == kSweepColumnsAlternating;
            dotstroke::ScanEllipses(std::move(specks), frame, scan, *line);
        }
    }
    line->SetClosed(0);
    return line;
}

void GLattice::BuildGenerated(GGroup* target, Position after) const
{
    if (work_mode == kLatticeGradedHatch) {
        if (!m_patternBuilt) BuildGradedHatch(target, after);
    } else if (!m_pointLine) {
        if (work_mode == kLatticeRings) LayRings();
        else LaySpecks();
    }
}

void GLattice::Explode(GGroup* target, Position after, ExplodeMode mask)
{
    if (ExplodeEndsBeforeOutput(target, after, mask)) return;
    if (work_mode == kLatticeGradedHatch && !m_patternBuilt) BuildGradedHatch(nullptr, nullptr);
    if (m_patternBuilt) {
        if (!target || !m_outputGroup) return;
        GGraph::Position first = m_outputGroup->FirstMember();
        if (!first || !*first) return;
        if (sweep_dir == kSweepRowsAlternating) (*first)->Explode(target, after, mask);
        else if (GLine* l = dynamic_cast<GLine*>(*first)) AppendTo(target, after, new GLine(*l));
        if (m_outputGroup->MemberCount() == 2) {
            GGraph::Position last = m_outputGroup->LastMember();
            if (GLine* l = last ? dynamic_cast<GLine*>(*last) : nullptr) AppendTo(target, after, new GLine(*l));
        }
        return;
    }
    std::unique_ptr<GLine> out = BuildOutput();
    if (target) {
        if (work_mode != kLatticeRings && sweep_dir == kSweepRowsAlternating) out->Explode(target, after, mask);
        else AppendTo(target, after, new GLine(*out));
    }
    m_outputGroup = std::make_unique<GGroup>();
    m_outputGroup->SetDomain(Domain());
    m_outputGroup->Adopt(std::move(out));
    m_patternBuilt = 1;
}

void GLattice::DrawSpecks(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!dc) return;
    const double s = scale / 1000.0;
    GBox b;
    GetBoundRect(b);
    if (b.min.x * s > ox ? !(b.min.x * s <= ox + w) : !(b.max.x * s >= ox)) return;
    if (b.min.y * s > oy ? !(b.min.y * s <= oy + h) : !(b.max.y * s >= oy)) return;
    const Pen oldPen = dc->selectPen(Pen{PenStyle::Solid, 1, Color()});
    const Brush oldBrush = dc->selectBrush(Brush{false, Color()});
    if (!m_pointLine) Explode(nullptr, nullptr, ExplodeMode::Generate);
    if (m_pointLine) {
        using dotstroke::ViewRound;
        for (auto pos = m_pointLine->GetHeadPosition(); pos; pos = m_pointLine->GetNextPosition(pos)) {
            const GPoint& p = **pos;
            const double sw = p.z, sh = p.strength / double(kFullStrength);
            const int64_t left = ViewRound((p.x - sw / 2) * s - ox);
            const int64_t right = left + ViewRound(sw * s);
            const int64_t bottom = ViewRound((p.y - sh / 2) * s - oy);
            const int64_t top = bottom + ViewRound(sh * s);
            dotstroke::DrawDotBox(dc, Color(), left, right, bottom, top, w, h);
        }
    }
    dc->selectPen(oldPen);
    dc->selectBrush(oldBrush);
}

void GLattice::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    if (!IsValid()) return;
    if (work_mode == kLatticeGradedHatch || work_mode == kLatticeRings) {
        if (!m_patternBuilt) Explode(nullptr, nullptr, work_mode == kLatticeGradedHatch ? ExplodeMode::Generate : ExplodeMode::Lines);
        if (m_outputGroup) m_outputGroup->DrawPreview(scale, dc, ox, oy, w, h);
    } else {
        DrawWithHeads(scale, ox, oy, [&](double x, double y) { DrawSpecks(scale, dc, x, y, w, h); });
    }
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}
