// Dot patterns on one core: the graded dot field of a 2 m x 1 m light-guide plate
// (dots 400 at 500 spacing) inside a 10,000-edge outline, a dot lattice and a
// 508-lines-per-inch hatch fill of the same outline. Each stage runs in a child
// process of its own, so that each peak resident size is the stage's own.
// The dot field is also built by a plain transcription of the generation rules
// (every dot against every edge, each output row by a fresh search for the least
// remaining y) on a smaller plate, and both outputs must be identical.
// Optional arguments: the size factor of the plate (default 1) and that of the
// plate the reference runs on (default a quarter of it; the reference's row
// search grows with the square of the dots, so half of it takes many minutes).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "filter/core/GGroup.h"
#include "filter/raster/GFill.h"
#include "filter/raster/GLattice.h"
#include "filter/raster/GLightGuide.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

namespace {

// Measures the time and peak memory of three pattern generators, GLightGuide, GLattice and GFill,
// each given an outline by AddOutline and run through Explode in Generate mode, with a Machine
// pass for the first two. Plate sets up the light guide for both DotField and Compare. Compare
// also rebuilds the result with NaiveDots and NaiveOutput, passing the least and greatest dot size
// from one to the other, and demands exact equality. main runs the stages through InChild and
// combines their exit codes.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// This is a high-water mark that does not fall when memory is freed, in kilobytes on Linux.
long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A superellipse |x/a|^4 + |y/b|^4 = 1 of n edges.
template <typename T>
void AddOutline(T& g, double a, double b, int n)
{
    // Taking the square root of |cos| and |sin| puts each vertex on the curve: |x/a|^4 is cos² and
    // |y/b|^4 is sin², which add up to 1. copysign restores the quadrant that fabs removes.
    std::vector<GPoint> v;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n, c = std::cos(t), s = std::sin(t);
        v.emplace_back(a * std::copysign(std::sqrt(std::fabs(c)), c), b * std::copysign(std::sqrt(std::fabs(s)), s));
    }
    // The modulo closes the outline: with 10000 vertices the last edge runs from vertex 9999 back
    // to vertex 0.
    for (int i = 0; i < n; ++i) g.AddEdge(LineSeg(v[size_t(i)], v[size_t((i + 1) % n)]));
}

// The caller owns the plate and deletes it. The outline's half axes are 0.999 of half the width
// and height, so it stays just inside the plate's rectangle.
GLightGuide* Plate(double w, double h)
{
    GLightGuide* g = new GLightGuide();
    g->SetLayerId(0);
    AddOutline(*g, w / 2 * 0.999, h / 2 * 0.999, 10000);
    LightGuideParams p;
    g->GetParams(p);
    p.width = w;
    p.height = h;
    for (int i = 0; i < 4; ++i) {
        p.curves[i].RemoveAll();
        // Each curve is a flat line of two points, reaching four plate widths to either side so
        // that positions on the plate fall well between its ends.
        const double v = i < 2 ? 400 : 500, span = 4 * w;
        p.curves[i].AddTail(GPoint(-span, v, 0, 0));
        p.curves[i].AddTail(GPoint(span, v, 0, 0));
    }
    g->SetParams(p);
    g->column_mismatch = 1;
    return g;
}

std::vector<GPoint> PointsOf(const GLine* l)
{
    std::vector<GPoint> v;
    for (auto p = l->GetHeadPosition(); p; p = l->GetNextPosition(p)) v.push_back(**p);
    return v;
}

// Compare runs Generate before this. The start corner is fixed because NaiveOutput knows only one
// order: least y first, with the first row ascending in x.
std::vector<GPoint> Output(GLightGuide& g)
{
    GGroup t;
    g.start_corner = 0;
    g.Explode(&t, nullptr, ExplodeMode::Machine);
    return PointsOf(static_cast<GLine*>(*g.PatternGroup()->FirstMember()));
}

// The dot field by the rules as written: each dot tested against every edge.
std::vector<GPoint> NaiveDots(GLightGuide& g, double& least, double& most)
{
    std::vector<GPoint> dots;
    least = 100000.0;
    most = 0.0;
    // Carries the size of the last dot tried across sides, rows and halves; the check before each
    // side uses it. Resetting it per row would change the rule.
    double lastD = 0;
    for (int half = 0; half < 2; ++half) {
        // The first half climbs from the centre line and the second descends from it. Dots sit
        // half a pitch away from y, so at a pitch of 500 the first rows lie at 250 and -250,
        // before any shift.
        const double dir = half == 0 ? 1 : -1;
        int64_t r = 0;
        for (double y = 0; std::fabs(y) <= g.height / 2 - 100; ++r) {
            const double sy = g.CurveValue(0, 1, y);
            double iy = g.CurveValue(1, 1, y);
            // The row pitch is at least 500. The negated comparison also turns a NaN into 500.
            if (!(iy > 500)) iy = 500;
            // Numbers the rows 0, 1, 2 upward and -1, -2, -3 downward, so that odd and even keep
            // alternating across the centre. Q does the same for columns.
            const int64_t R = half == 0 ? r : -1 - r;
            for (int side = 0; side < 2; ++side) {
                const double sdir = side == 0 ? 1 : -1;
                if (!(g.width / 2 - lastD / 2 >= 0)) continue;
                int64_t c = 0;
                for (double x = 0;; ++c) {
                    const double sx = g.CurveValue(0, 0, x);
                    const double d = g.AreaFactor(x, y) * (sx + sy) / 2;
                    double s = g.CurveValue(1, 0, x);
                    // The column pitch is never less than the dot size, so neighbours in a row do
                    // not overlap along x.
                    if (!(s > d)) s = d;
                    const int64_t Q = side == 0 ? c : -1 - c;
                    double dx = x + sdir * s / 2, dy = y + dir * iy / 2;
                    if (g.row_mismatch) dx += (R % 2 == 0) ? -s / 4 : s / 4;
                    // At a pitch of 500, even columns shift by -125 and odd ones by +125, which
                    // staggers neighbouring columns by half a pitch.
                    if (g.column_mismatch) dy += (Q % 2 == 0) ? -iy / 4 : iy / 4;
                    const GPoint dot(dx + g.center.x, dy + g.center.y, d + g.center.z, 10000);
                    // Tests the shifted centre, and only dots that are kept widen the range from
                    // least to most.
                    if (g.IsInside(dot)) {
                        least = std::min(least, d);
                        most = std::max(most, d);
                        dots.push_back(dot);
                    }
                    lastD = d;
                    x += sdir * s;
                    // Checked after the step, with the size of the dot just tried, so a side that
                    // is entered tries at least one column.
                    if (!(std::fabs(x) <= g.width / 2 - d / 2)) break;
                }
            }
            y += dir * iy;
        }
    }
    return dots;
}

// Rows by a fresh search for the least remaining y, as written.
std::vector<GPoint> NaiveOutput(std::vector<GPoint> dots, double least, double most)
{
    std::vector<GPoint> out;
    SPointList row;
    for (int number = 1; !dots.empty(); ++number) {
        // The dot with the least y always joins its own row, so the remaining list shrinks in each
        // pass and the loop ends.
        double rowY = dots[0].y;
        for (const GPoint& p : dots) rowY = std::min(rowY, p.y);
        std::vector<GPoint> rest;
        row.RemoveAll();
        for (const GPoint& p : dots) {
            if (std::fabs(p.y - rowY) <= 1e-5) row.AddTail(p);
            else rest.push_back(p);
        }
        dots.swap(rest);
        // Rows alternate in direction, odd ones ascending in x and even ones descending, so the
        // path zigzags.
        const bool ascending = number & 1;
        row.Sort(ascending ? 1 : 0, ComparePointX);
        for (auto pos = row.GetHeadPosition(); pos; pos = row.GetNext(pos)) {
            const double d = pos->z;
            // Maps the size to a strength from 2 at the least to 9999 at the greatest: with 300
            // and 500 as the limits, 400 gives 5000. Equal limits give 10000 and avoid a division
            // by zero.
            const uint32_t s = std::fabs(least - most) <= 1e-5 ? 10000 : uint32_t((d - least) * 9997.0 / (most - least) + 2.0);
            // Each dot becomes a stroke as long as its size: 400 at x = 1000 runs from 800 to
            // 1200, or back in a descending row. The end point carries the strength.
            out.emplace_back(ascending ? pos->x - d / 2 : pos->x + d / 2, rowY, 0, 0);
            out.emplace_back(ascending ? pos->x + d / 2 : pos->x - d / 2, rowY, 0, s);
        }
    }
    return out;
}

// Compares without tolerance, so a difference in the last bit counts. The arithmetic in NaiveDots
// and NaiveOutput must therefore keep its order of operations.
bool Same(const std::vector<GPoint>& a, const std::vector<GPoint>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].strength != b[i].strength) return false;
    return true;
}

int DotField(double factor)
{
    // Taken before the plate exists, so the bytes per dot also include the outline and the output
    // pass.
    const long base = PeakKb();
    GLightGuide* g = Plate(2e6 * factor, 1e6 * factor);
    auto t0 = std::chrono::steady_clock::now();
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const double build = Seconds(t0);
    const size_t dots = g->DotLine()->GetPointCount();
    t0 = std::chrono::steady_clock::now();
    GGroup t;
    g->Explode(&t, nullptr, ExplodeMode::Machine);
    const double out = Seconds(t0);
    const long peak = PeakKb();
    std::printf("dot field %.2f m x %.2f m: %zu dots, build %.3f s, output %.3f s, total %.3f s; peak %ld MB, %.0f "
                "bytes per dot\n",
                2 * factor, factor, dots, build, out, build + out, peak / 1024, (peak - base) * 1024.0 / double(dots));
    delete g;
    return 0;
}

int Compare(double factor)
{
    GLightGuide* g = Plate(2e6 * factor, 1e6 * factor);
    auto t0 = std::chrono::steady_clock::now();
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const double tb = Seconds(t0);
    const std::vector<GPoint> fast = Output(*g);
    // The clock still runs from before Generate, so this covers dots and output together and
    // compares with td + to.
    const double tf = Seconds(t0);
    const size_t dots = g->DotLine()->GetPointCount();
    t0 = std::chrono::steady_clock::now();
    double least, most;
    const std::vector<GPoint> naiveDots = NaiveDots(*g, least, most);
    const double td = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    const std::vector<GPoint> naive = NaiveOutput(naiveDots, least, most);
    const double to = Seconds(t0);
    // The dots are also compared in the order they were generated, which the sorted rows of the
    // output would not show.
    const bool same = Same(fast, naive) && Same(naiveDots, PointsOf(g->DotLine()));
    std::printf("reference on %.2f m x %.2f m (%zu dots): fast %.3f s (dots %.3f s), reference %.3f s (dots %.3f s, "
                "rows %.3f s); %.1f times faster, dots alone %.1f times; outputs %s\n",
                2 * factor, factor, dots, tf, tb, td + to, td, to, (td + to) / tf, td / tb,
                same ? "identical" : "DIFFERENT");
    delete g;
    return same ? 0 : 1;
}

int Lattice(double factor)
{
    GLattice l;
    l.SetLayerId(0);
    // The half axes match those Plate gives a 2 m x 1 m light guide at the same factor.
    AddOutline(l, 1e6 * factor * 0.999, 5e5 * factor * 0.999, 10000);
    LatticeParams p;
    l.GetParams(p);
    p.speck_width_base = p.speck_height_base = 400;
    p.urow_interval_base = p.drow_interval_base = p.lcolumn_interval_base = p.rcolumn_interval_base = 500;
    // Zero gradients leave the intervals at their base value of 500.
    p.urow_interval_grads = p.drow_interval_grads = p.lcolumn_interval_grads = p.rcolumn_interval_grads = 0;
    l.SetParams(p);
    auto t0 = std::chrono::steady_clock::now();
    l.Explode(nullptr, nullptr, ExplodeMode::Generate);
    const double build = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    GGroup t;
    l.Explode(&t, nullptr, ExplodeMode::Machine);
    std::printf("lattice: %u specks, build %.3f s, graded strokes %.3f s; peak %ld MB\n",
                l.SpeckLine()->GetPointCount(), build, Seconds(t0), PeakKb() / 1024);
    return 0;
}

int Fill(double factor)
{
    GFill f;
    f.SetLayerId(0);
    AddOutline(f, 1e6 * factor * 0.999, 5e5 * factor * 0.999, 10000);
    FillParams p;
    p.sweep_prec = 508;
    f.SetFillParams(p);
    const auto t0 = std::chrono::steady_clock::now();
    f.Explode(nullptr, nullptr, ExplodeMode::Generate);
    const GLine* line = static_cast<GLine*>(*f.HatchGroup()->FirstMember());
    std::printf("fill at 508 lines per inch: %u points, %.3f s; peak %ld MB\n", line->GetPointCount(), Seconds(t0),
                PeakKb() / 1024);
    return 0;
}

int InChild(int (*stage)(double), double factor)
{
    // Empties the buffer before the fork; otherwise the child would inherit pending text and print
    // it a second time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int rc = stage(factor);
        std::fflush(stdout);
        // _Exit skips the exit handlers and does not promise to flush, hence the flush just before
        // it.
        std::_Exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as a crash, counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const double factor = argc > 1 ? std::atof(argv[1]) : 1.0;
    // The negated form also rejects NaN, and text that is not a number, which atof reads as 0.
    if (!(factor > 0 && factor <= 4)) {
        std::fprintf(stderr, "size factor must be above 0 and at most 4\n");
        return 1;
    }
    const double reference = argc > 2 ? std::atof(argv[2]) : factor / 4;
    if (!(reference > 0 && reference <= factor)) {
        std::fprintf(stderr, "the reference's size factor must be above 0 and at most the plate's\n");
        return 1;
    }
    int failed = 0;
    // The half-size run shows how time and memory grow with the dots. The |= runs the later stages
    // even after a failure.
    failed |= InChild(DotField, factor / 2);
    failed |= InChild(DotField, factor);
    failed |= InChild(Compare, reference);
    failed |= InChild(Lattice, factor);
    failed |= InChild(Fill, factor);
    return failed;
}
