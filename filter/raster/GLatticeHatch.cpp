#include <cmath>
#include <vector>

#include "DotStrokes.h"
#include "GLattice.h"
#include "HatchSweep.h"
#include "OutlineInsideTest.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"

using dotstroke::Advances;
using hatchsweep::kMaxPoints;

void GLattice::BuildGradedHatch(GGroup* target, Position after)
{
    const GBox box = CachedBox();
    SList<LineSeg*> work;
    auto mirrorEdges = [&](uint32_t corner) {
        hatchsweep::FreeEdges(work);
        const dotstroke::Frame f = dotstroke::CornerFrame(box, corner);
        for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
            LineSeg* s = new LineSeg(**pos);
            f.Apply(s->start);
            f.Apply(s->end);
            work.AddTail(s);
        }
    };
    outputGroup = new GGroup();
    outputGroup->SetDomain(Domain());

    uint64_t number = 0, steps = 0;   // points over both lines: even moves, odd strokes
    bool overflow = false;
    // One set of lines in the frame of a corner: the walk from the centre line
    // down to the least side, then up through every line to the greatest side.
    auto lay = [&](bool columns, uint32_t corner, std::vector<GPoint>& out) {
        const bool flipped = columns ? (corner == 2 || corner == 3) : (corner == 1 || corner == 2);
        const double offset = columns ? center_offset_x : center_offset_y;
        const double c = (columns ? (box.min.x + box.max.x) : (box.min.y + box.max.y)) / 2 + (flipped ? -offset : offset);
        const double lo = columns ? box.min.x : box.min.y, hi = columns ? box.max.x : box.max.y;
        const double lowBase = columns ? lcolumn_interval_base : drow_interval_base;
        const double lowGrads = columns ? lcolumn_interval_grads : drow_interval_grads;
        const double highBase = columns ? rcolumn_interval_base : urow_interval_base;
        const double highGrads = columns ? rcolumn_interval_grads : urow_interval_grads;
        double d = lowBase, v = c - d / 2;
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
        bool above = false;
        uint64_t line = 0;
        SPointList hits;
        while (v < hi) {
            steps += 1 + edges.GetCount();
            if (steps > hatchsweep::kMaxEdgeTests) {
                overflow = true;
                return;
            }
            if (!above && v < c) {
                d -= lowGrads;
            } else if (!above) {
                above = true;
                d = highBase;
                v = c + d / 2;
            } else {
                d += highGrads;
            }
            if (d < 0) break;
            hits.RemoveAll();
            CollectEdgeCrossings(work, v, columns, hits);
            if (hits.GetCount() >= 2) {
                ++line;
                hits.Sort((line & 1) ? 1 : 0, columns ? ComparePointY : ComparePointX);
                if (out.size() + hits.GetCount() > kMaxPoints) {
                    overflow = true;
                    return;
                }
                for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) {
                    GPoint p = *pos;
                    p.z = 0;
                    p.strength = (number++ & 1) ? 10000 : 0;
                    out.push_back(p);
                }
            }
            // A line laid with a distance too small to move on is the last one.
            const double next = v + d;
            if (!Advances(v, next, 1)) break;
            v = next;
        }
    };
    auto finish = [&](std::vector<GPoint>& pts, uint32_t corner, uint32_t workMethod) {
        GLine* line = MakeOutputLine(0, workMethod, 0, false);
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
    GLine* rows = nullptr;
    GLine* cols = nullptr;
    uint32_t corner = start_corner;
    if (row_mismatch) {
        std::vector<GPoint> pts;
        lay(false, start_corner, pts);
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
        if (!overflow) lay(true, corner, pts);
        cols = finish(pts, corner, 3);
    }
    if (overflow && rows) rows->RemoveAllPoints();
    hatchsweep::FreeEdges(work);
    for (GLine* line : {rows, cols}) {
        if (!line) continue;
        if (target) AppendTo(target, after, new GLine(*line));
        if (!outputGroup->AddTail(line)) delete line;
    }
    outputBuilt = 1;
}
