#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DotStrokes.h"
#include "GLattice.h"
#include "EdgeSpanCount.h"
#include "HatchSweep.h"
#include "OutlineInsideTest.h"
#include "WalkBounds.h"
#include "filter/core/GGroup.h"
#include "filter/core/SOwnedList.h"
#include "filter/shapes/GLine.h"

using dotstroke::Advances;
using hatchsweep::kMaxPoints;

namespace {
// Positions beyond this are left to the walk itself: its steps may stop advancing.
constexpr double kFarPosition = 1e12;

// One set of graded lines: the centre line, the range and the distances below and
// above the centre line.
struct GradedAxis {
    double c, lo, hi, lowBase, lowGrads, highBase, highGrads;
};

// Least count of lines on one side of the centre line: the first half a base
// distance away, the next one first further, each distance grads more than the
// one before. Shrinking distances end the walk where they no longer move it.
double LinesWithin(double base, double first, double grads, double reach)
{
    using namespace walkbound;
    if (grads >= 0) return PositionsBelow(base / 2, first, grads, reach);
    // No distance is longer than the first; the count is also capped by the work limit.
    const double cap = double(hatchsweep::kMaxEdgeTests);
    const double moving = 1 + TermsAtLeast(first, grads, 2 * dotstroke::kMinStep, cap);
    return Shy(std::min({PositionsBelow(base / 2, first, 0, reach), moving, cap}));
}

// Least steps the walk of a set takes: down from the centre line (one step a line),
// back up through those lines and on through the lines above (each tests every
// edge). 0 when the walk cannot be foreseen: base distances that are not positive,
// or far positions.
double GradedLeastSteps(const GradedAxis& a, uint64_t edgeCount)
{
    const double least = 2 * dotstroke::kMinStep;
    const double values[] = {a.c, a.lo, a.hi, a.lowBase, a.lowGrads, a.highBase, a.highGrads};
    for (double v : values)
        if (!(std::fabs(v) < kFarPosition)) return 0;
    if (!(a.lowBase >= least && a.highBase >= least)) return 0;
    // Line j below the centre lies at c - lowBase / 2 - j (lowBase + lowGrads) - lowGrads j (j - 1) / 2.
    const double below = LinesWithin(a.lowBase, a.lowBase + a.lowGrads, a.lowGrads, a.c - a.lo);
    // The walk back up ends at the greatest side: with the centre line beyond it, the
    // lines between are walked down only (at most three more than the closed form
    // counts of them; shrinking distances are not foreseen there).
    double belowUp = below;
    if (a.c > a.hi) {
        const double beyondSide =
            walkbound::PositionsBelow(a.lowBase / 2, a.lowBase + a.lowGrads, a.lowGrads, a.c - a.hi) + 3;
        belowUp = a.lowGrads < 0 ? 0 : walkbound::Shy(std::max(below - beyondSide, 0.0));
    }
    // Lines above the centre line only once the walk's step from the first line
    // below, to c + lowBase / 2, stays under the greatest side (kept clear of drift).
    const double drift = 1e-6 * (std::fabs(a.c) + std::fabs(a.lo) + std::fabs(a.hi)) + least;
    const double above =
        a.c + a.lowBase / 2 < a.hi - drift ? LinesWithin(a.highBase, a.highBase, a.highGrads, a.hi - a.c) : 0;
    return below + (belowUp + above) * double(1 + edgeCount);
}
} // namespace

void GLattice::BuildGradedHatch(GGroup* target, Position after) const
{
    const GBox box = CachedBox();
    SOwnedList<LineSeg> work;
    auto mirrorEdges = [&](uint32_t corner) {
        work.DeleteAll();
        const dotstroke::Frame f = dotstroke::CornerFrame(box, corner);
        for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
            auto s = std::make_unique<LineSeg>(**pos);
            f.Apply(s->start);
            f.Apply(s->end);
            work.Adopt(std::move(s));
        }
    };
    m_outputGroup = std::make_unique<GGroup>();
    m_outputGroup->SetDomain(Domain());

    uint64_t number = 0, steps = 0;   // points over both lines: even moves, odd strokes
    uint64_t countSteps = 0;          // positions counted before the lines
    bool overflow = false;
    auto axisOf = [&](bool columns, uint32_t corner) {
        const bool flipped = columns ? (corner == 2 || corner == 3) : (corner == 1 || corner == 2);
        const double offset = columns ? center_offset_x : center_offset_y;
        GradedAxis a;
        a.c = (columns ? (box.min.x + box.max.x) : (box.min.y + box.max.y)) / 2 + (flipped ? -offset : offset);
        a.lo = columns ? box.min.x : box.min.y;
        a.hi = columns ? box.max.x : box.max.y;
        a.lowBase = columns ? lcolumn_interval_base : drow_interval_base;
        a.lowGrads = columns ? lcolumn_interval_grads : drow_interval_grads;
        a.highBase = columns ? rcolumn_interval_base : urow_interval_base;
        a.highGrads = columns ? rcolumn_interval_grads : urow_interval_grads;
        return a;
    };
    // A set of lines that would run past the work limit is not started: it ends as
    // it would at the limit.
    auto beyond = [&](bool columns, uint32_t corner) {
        const double least = GradedLeastSteps(axisOf(columns, corner), m_edges.GetCount());
        if (double(steps) + least <= double(hatchsweep::kMaxEdgeTests)) return false;
        overflow = true;
        return true;
    };
    // One set of lines in the frame of a corner: the walk from the centre line
    // down to the least side, then up through every line to the greatest side.
    auto lay = [&](bool columns, uint32_t corner, std::vector<GPoint>& out) {
        const GradedAxis a = axisOf(columns, corner);
        const double c = a.c, lo = a.lo, hi = a.hi;
        const double lowGrads = a.lowGrads, highBase = a.highBase, highGrads = a.highGrads;
        double d = a.lowBase, v = c - d / 2;
        while (v > lo) {
            if (++steps > hatchsweep::kMaxEdgeTests) {
                overflow = true;
                return;
            }
            d += lowGrads;
            const double next = v - d;
            if (d < 0) {
                v = next;
                break;
            }
            if (!Advances(v, next, -1)) break;
            v = next;
        }
        v += d;
        const double lowest = v, lowestD = d;
        // The positions of the lines up from there, each passed to visit until it answers false.
        auto walkUp = [&](auto visit) {
            double at = lowest, gap = lowestD;
            bool above = false;
            while (at < hi) {
                if (!above && at < c) {
                    gap -= lowGrads;
                } else if (!above) {
                    above = true;
                    gap = highBase;
                    at = c + gap / 2;
                } else {
                    gap += highGrads;
                }
                if (!visit(at, gap)) return;
                // A line laid with a distance too small to move on is the last one.
                const double next = at + gap;
                if (!Advances(at, next, 1)) break;
                at = next;
            }
        };
        const uint64_t lineSteps = 1 + m_edges.GetCount();
        // The lines' points and steps, counted before the first is laid: a set that
        // would pass either limit ends empty at once, as it would have at the limit.
        {
            const EdgeSpanCount span(work, columns);
            uint64_t lines = 0, points = out.size();
            walkUp([&](double v, double d) {
                ++countSteps;
                ++lines;
                if (double(steps) + double(lines) * double(lineSteps) > double(hatchsweep::kMaxEdgeTests)) {
                    overflow = true;
                    return false;
                }
                if (d < 0) return false;
                points += span.PointsAt(v);
                if (points > kMaxPoints) overflow = true;
                return !overflow;
            });
            if (overflow) return;
        }
        uint64_t line = 0;
        SPointList hits;
        walkUp([&](double v, double d) {
            steps += lineSteps;
            if (steps > hatchsweep::kMaxEdgeTests) {
                overflow = true;
                return false;
            }
            if (d < 0) return false;
            hits.Clear();
            CollectEdgeCrossings(work, v, columns, hits);
            if (hits.GetCount() >= 2) {
                ++line;
                hits.Sort((line & 1) ? 1 : 0, columns ? ComparePointY : ComparePointX);
                if (out.size() + hits.GetCount() > kMaxPoints) {
                    overflow = true;
                    return false;
                }
                for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) {
                    GPoint p = *pos;
                    p.z = 0;
                    p.strength = (number++ & 1) ? kFullStrength : 0;
                    out.push_back(p);
                }
            }
            return true;
        });
    };
    auto finish = [&](std::vector<GPoint>& pts, uint32_t corner, uint32_t workMethod) {
        std::unique_ptr<GLine> line = MakeOutputLine(0, workMethod, 0, false);
        if (!overflow) {
            const dotstroke::Frame f = dotstroke::CornerFrame(box, corner);
            line->ReservePoints(uint32_t(pts.size()));
            for (GPoint& p : pts) {
                f.Apply(p);
                line->AddPointValue(p);
            }
        }
        return line;
    };

    mirrorEdges(start_corner);
    std::unique_ptr<GLine> rows;
    std::unique_ptr<GLine> cols;
    uint32_t corner = start_corner;
    if (row_mismatch) {
        std::vector<GPoint> pts;
        if (!beyond(false, start_corner)) lay(false, start_corner, pts);
        rows = finish(pts, start_corner, 1);
        // The columns start at the corner nearest the end of the rows; without
        // rows, at the start corner.
        if (rows->GetPointCount()) {
            static const uint32_t order[4] = {0, 1, 2, 3};
            corner = NearestOf(box, **rows->GetLastPoint(), order);
        }
    }
    if (column_mismatch) {
        if (corner != start_corner) mirrorEdges(corner);
        std::vector<GPoint> pts;
        if (!overflow && !beyond(true, corner)) lay(true, corner, pts);
        cols = finish(pts, corner, 3);
    }
    if (overflow && rows) rows->RemoveAllPoints();
    for (std::unique_ptr<GLine>* line : {&rows, &cols}) {
        if (!*line) continue;
        if (target) AppendTo(target, after, new GLine(**line));
        m_outputGroup->Adopt(std::move(*line));
    }
    m_patternBuilt = 1;
    m_workSteps = steps + countSteps;
}
