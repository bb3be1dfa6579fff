#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/EdgeSpanCount.h"
#include "filter/raster/GFill.h"
#include "filter/raster/HatchSweep.h"
#include "filter/raster/OutlineInsideTest.h"
#include "filter/raster/ScanLineSweep.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using namespace rastertest;

namespace {

using Ring = std::vector<GPoint>;

void AddRing(GFill& f, const Ring& r)
{
    for (size_t i = 0; i < r.size(); ++i) f.AddEdge(LineSeg(r[i], r[(i + 1) % r.size()]));
}

Ring Square(double x0, double y0, double x1, double y1)
{
    return {GPoint(x0, y0), GPoint(x1, y0), GPoint(x1, y1), GPoint(x0, y1)};
}

std::unique_ptr<GFill> Fill(const std::vector<Ring>& rings, uint32_t dir, uint32_t corner, double prec = 508.0)
{
    auto f = std::make_unique<GFill>();
    f->SetLayerId(0);   // a group takes no member of layer above 255
    for (const Ring& r : rings) AddRing(*f, r);
    FillParams p;
    p.sweep_dir = dir;
    p.start_corner = corner;
    p.sweep_prec = prec;
    f->SetFillParams(p);
    return f;
}

std::vector<GPoint> HatchPoints(GFill& f)
{
    std::vector<GPoint> pts;
    GGroup* g = f.GetGeometry();
    if (!g) return pts;
    GGraph::Position pos = g->FirstMember();
    if (!pos) return pts;
    auto* line = static_cast<GLine*>(*pos);
    for (auto p = line->GetHeadPosition(); p; p = line->GetNextPosition(p)) pts.push_back(**p);
    return pts;
}

TEST(Hatch, SquareRowsAlternate)
{
    auto f = Fill({Square(0, 0, 1000, 1000)}, 1, 2);
    const std::vector<GPoint> p = HatchPoints(*f);
    ASSERT_EQ(p.size(), 38u);
    const double want[4][3] = {{0, 50, 0}, {1000, 50, 10000}, {1000, 100, 0}, {0, 100, 10000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(p[size_t(i)].x, want[i][0]) << i;
        EXPECT_DOUBLE_EQ(p[size_t(i)].y, want[i][1]) << i;
        EXPECT_EQ(p[size_t(i)].strength, uint32_t(want[i][2])) << i;
    }
    EXPECT_DOUBLE_EQ(p.back().y, 950);
    GGraph* line = *f->HatchGroup()->FirstMember();
    EXPECT_EQ(line->ExplodeMask(), 0xF0u);
    EXPECT_EQ(static_cast<GLine*>(line)->GetWorkMethod(), 1u);
}

TEST(Hatch, DirectionsAndCorners)
{
    const struct { uint32_t dir, corner; double x0, y0, x1, y1; } cases[] = {
        {2, 2, 0, 50, 1000, 50}, {3, 2, 50, 0, 50, 1000}, {4, 2, 50, 0, 50, 1000},
        {1, 3, 1000, 950, 0, 950}, {1, 1, 0, 950, 1000, 950}, {1, 4, 1000, 50, 0, 50},
    };
    for (const auto& c : cases) {
        auto f = Fill({Square(0, 0, 1000, 1000)}, c.dir, c.corner);
        const std::vector<GPoint> p = HatchPoints(*f);
        ASSERT_EQ(p.size(), 38u);
        EXPECT_DOUBLE_EQ(p[0].x, c.x0) << c.dir << "/" << c.corner;
        EXPECT_DOUBLE_EQ(p[0].y, c.y0) << c.dir << "/" << c.corner;
        EXPECT_DOUBLE_EQ(p[1].x, c.x1) << c.dir << "/" << c.corner;
        EXPECT_DOUBLE_EQ(p[1].y, c.y1) << c.dir << "/" << c.corner;
        if (c.dir == 2 || c.dir == 4)
            for (size_t i = 0; i + 1 < p.size(); i += 2) {
                EXPECT_DOUBLE_EQ(p[i].x, p[0].x == 0 ? (c.dir == 2 ? 0 : p[i].x) : p[i].x);
                EXPECT_LT(c.dir == 2 ? p[i].x : p[i].y, c.dir == 2 ? p[i + 1].x : p[i + 1].y);
            }
    }
}

TEST(Hatch, EdgeCasesOfTheSweep)
{
    // A box lower than one pitch, and a sweep_dir outside 1..4: empty but built.
    auto low = Fill({Square(0, 0, 1000, 40)}, 1, 2);
    EXPECT_TRUE(HatchPoints(*low).empty());
    EXPECT_TRUE(low->IsHatchBuilt());
    auto odd = Fill({Square(0, 0, 1000, 1000)}, 9, 2);
    EXPECT_TRUE(HatchPoints(*odd).empty());
    // Ring: lines through the hole draw two segments with a move over the hole.
    auto ring = Fill({Square(0, 0, 1000, 1000), Square(300, 300, 700, 700)}, 2, 2);
    const std::vector<GPoint> p = HatchPoints(*ring);
    size_t through = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].y == 500) ++through;
    EXPECT_EQ(through, 4u);
    // A diamond: the line through the side vertices counts each once (two crossings);
    // the top vertex at 1000 is never on a line.
    auto diamond = Fill({{GPoint(500, 0), GPoint(1000, 500), GPoint(500, 1000), GPoint(0, 500)}}, 2, 2);
    const std::vector<GPoint> d = HatchPoints(*diamond);
    EXPECT_EQ(d.size() % 2, 0u);
    for (size_t i = 0; i < d.size(); i += 2) EXPECT_EQ(d[i].strength, 0u);
    // A local top of the outline at y 500 is counted twice; a notch bottom not at all.
    auto vee = Fill({{GPoint(0, 0), GPoint(250, 0), GPoint(500, 500), GPoint(750, 0), GPoint(1000, 0),
                      GPoint(1000, 1000), GPoint(0, 1000)}}, 2, 2);
    const std::vector<GPoint> v = HatchPoints(*vee);
    std::vector<double> at500;
    for (const GPoint& q : v)
        if (q.y == 500) at500.push_back(q.x);
    ASSERT_EQ(at500.size(), 4u);
    EXPECT_EQ(at500[1], 500);
    EXPECT_EQ(at500[2], 500);
    auto notch = Fill({{GPoint(0, 0), GPoint(1000, 0), GPoint(1000, 1000), GPoint(500, 500), GPoint(0, 1000)}}, 2, 2);
    size_t notch500 = 0;
    for (const GPoint& q : HatchPoints(*notch))
        if (q.y == 500) ++notch500;
    EXPECT_EQ(notch500, 2u);
}

TEST(Hatch, ExplodeMasksAndCache)
{
    auto f = Fill({Square(0, 0, 1000, 1000)}, 2, 2);
    GGroup out;
    f->Explode(&out, nullptr, ExplodeMode::Grey);
    EXPECT_EQ(out.CountMembers(false), 0u);
    f->Explode(&out, nullptr, ExplodeMode::Flatten);
    ASSERT_EQ(out.CountMembers(false), 1u);
    EXPECT_EQ((*out.FirstMember())->Type(), uint32_t(GT_FILL));
    out.Clear(true);
    f->Explode(nullptr, nullptr, ExplodeMode::Generate);
    GGroup* built = f->HatchGroup();
    f->Explode(nullptr, nullptr, ExplodeMode::Generate);
    EXPECT_EQ(f->HatchGroup(), built);
    f->Explode(&out, nullptr, ExplodeMode::Lines);
    f->Explode(&out, nullptr, ExplodeMode::Lines);
    EXPECT_EQ(out.CountMembers(false), 2u);
    EXPECT_EQ(f->HatchGroup(), built);
    // With ascent the cached hatch goes out through a one-bit bitmap's scan lines.
    out.Clear(true);
    f->ascent = 100;
    f->Explode(&out, nullptr, ExplodeMode::Machine);
    ASSERT_EQ(out.CountMembers(false), 1u);
    EXPECT_EQ((*out.FirstMember())->Type(), uint32_t(GT_BITMAP));
}

TEST(Hatch, RasterRouteSquare)
{
    auto f = Fill({Square(0, 0, 1000, 1000)}, 1, 2);
    GGroup out;
    f->Explode(&out, nullptr, ExplodeMode::Exact);
    ASSERT_EQ(out.CountMembers(false), 1u);
    auto* bmp = dynamic_cast<GBitmap*>(*out.FirstMember());
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->ImageWidth(), 20);
    EXPECT_EQ(bmp->ImageHeight(), 20);
    EXPECT_EQ(bmp->ImageSize(), 80u);
    const uint8_t* px = bmp->Pixels();
    auto bit = [&](int x, int y) { return (px[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
    int set = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x == 0 || y == 0 || x == 19 || y == 19) {
                EXPECT_EQ(bit(x, y), 0) << x << "," << y;
            }
            set += bit(x, y);
        }
    EXPECT_EQ(set, 18 * 18);
    EXPECT_FALSE(f->IsHatchBuilt());

    GGroup out2;
    auto wide = Fill({Square(0, 0, 1000, 1000)}, 1, 2, 100);
    wide->Explode(&out2, nullptr, ExplodeMode::Exact);
    auto* b2 = dynamic_cast<GBitmap*>(*out2.FirstMember());
    ASSERT_TRUE(b2);
    int32_t ppm;
    std::memcpy(&ppm, b2->Info() + 24, 4);
    EXPECT_EQ(ppm, 10000);
    EXPECT_EQ(b2->ImageWidth(), 10);
    EXPECT_EQ(b2->ImageHeight(), 4);
}

// An unclosed outline whose crossing lies left of the box (start points only)
// must not write before the row.
TEST(Hatch, RasterRouteOpenOutlineStaysInRow)
{
    GFill f;
    f.SetLayerId(0);
    f.AddEdge(LineSeg(GPoint(0, 0), GPoint(1000, 0)));
    f.AddEdge(LineSeg(GPoint(1000, 0), GPoint(1000, 1000)));
    f.AddEdge(LineSeg(GPoint(1000, 1000), GPoint(-5000, 0)));
    f.AddEdge(LineSeg(GPoint(0, 1000), GPoint(0, 1000)));
    GGroup out;
    f.Explode(&out, nullptr, ExplodeMode::Exact);
    ASSERT_EQ(out.CountMembers(false), 1u);
}

// Boxes far beyond any raster, one side possibly empty: no bitmap, and no side is
// converted to an integer before it is known to fit.
TEST(Hatch, RasterRouteRefusesHugeBoxes)
{
    const struct { double w, h; } boxes[] = {{1e100, 0}, {0, 1e100}, {1e300, 1e300}, {1e19, 1}, {1, 1e19}};
    for (const auto& b : boxes) {
        auto f = Fill({Square(0, 0, b.w, b.h)}, 1, 2);
        GGroup out;
        f->Explode(&out, nullptr, ExplodeMode::Exact);
        EXPECT_EQ(out.CountMembers(false), 0u) << b.w << " x " << b.h;
    }
}

TEST(Hatch, HitTestOnRing)
{
    auto f = Fill({Square(0, 0, 1000, 1000), Square(300, 300, 700, 700)}, 1, 2);
    const struct { double x, y; int in; } cases[] = {{500, 500, 0}, {100, 500, 1}, {0, 500, 0}, {850, 200, 1}, {1200, 500, 0}};
    for (const auto& c : cases) {
        double tol = 0;
        uint32_t flags = 1;
        EXPECT_EQ(f->HitTest(GPoint(c.x, c.y), tol, flags, nullptr), c.in) << c.x << "," << c.y;
        EXPECT_EQ(flags, uint32_t(c.in));
    }
    double tol = 0;
    uint32_t flags = 0;
    EXPECT_EQ(f->HitTest(GPoint(100, 500), tol, flags, nullptr), 0);
}

// Zero, negative, tiny, NaN and infinite line densities end at once.
TEST(Hatch, DegeneratePitchesEndAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double prec : {0.0, -508.0, 1e-300, 1e300, nan, inf, -inf}) {
        auto f = Fill({Square(0, 0, 1000, 1000)}, 1, 2, prec);
        const std::vector<GPoint> p = HatchPoints(*f);
        EXPECT_LE(p.size(), 40u) << prec;
        GGroup out;
        f->Explode(&out, nullptr, ExplodeMode::Exact);
        EXPECT_LE(out.CountMembers(false), 1u);
    }
    // A box with NaN corners.
    auto f = Fill({{GPoint(0, nan), GPoint(1000, 0), GPoint(1000, 1000)}}, 1, 2);
    EXPECT_TRUE(HatchPoints(*f).empty());
    auto g = Fill({{GPoint(nan, 0), GPoint(1000, 0), GPoint(1000, 1000)}}, 1, 2);
    EXPECT_LE(HatchPoints(*g).size(), 40u);
}

// Hatches whose scan lines surely cross the outline more often than the point limit
// allows end before the first line with an empty hatch (and no one-bit image); the same
// outlines smaller, or an outline that only lines of a single crossing meet, are walked.
TEST(Hatch, HatchesBeyondTheLimitEndBeforeTheFirstLine)
{
    const struct {
        const char* name;
        std::vector<Ring> rings;
        uint32_t dir;
        bool beyond;
        bool open = false;   // the ring's edges not closed
    } cases[] = {
        {"rows of a tall square", {Square(0, 0, 1000, 7.5e8)}, 1, true},
        {"rows one way, far from the origin", {Square(0, 1e15, 1000, 1e15 + 7.5e8)}, 2, true},
        {"columns of a wide square", {Square(0, 0, 7.5e8, 1000)}, 3, true},
        {"rows through two squares", {Square(0, 0, 1000, 4e8), Square(2000, 0, 3000, 4e8)}, 1, true},
        {"rows of a small square", {Square(0, 0, 1000, 1e6)}, 1, false},
        {"rows through two small squares", {Square(0, 0, 1000, 1e6), Square(2000, 0, 3000, 1e6)}, 2, false},
        // Open: one tall edge, then a short step and a rise above the box.
        {"rows of one tall edge", {{GPoint(0, 0), GPoint(0, 7.5e8), GPoint(10, 7.5e8), GPoint(10, 7.5e8 + 1)}}, 1,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Fill(c.open ? std::vector<Ring>() : c.rings, c.dir, 2);
        if (c.open) {
            const Ring& r = c.rings[0];
            for (size_t i = 0; i + 1 < r.size(); ++i) f->AddEdge(LineSeg(r[i], r[i + 1]));
        }
        const std::vector<GPoint> p = HatchPoints(*f);
        if (c.beyond) {
            EXPECT_TRUE(p.empty());
            EXPECT_EQ(f->WorkSteps(), 0u);
            // Its one-bit image takes the same crossings: not made either.
            if (c.dir == 1 || c.dir == 2) {
                GGroup out;
                f->Explode(&out, nullptr, ExplodeMode::Exact);
                EXPECT_EQ(out.CountMembers(false), 0u);
            }
        } else {
            EXPECT_GT(f->WorkSteps(), 0u);
            EXPECT_LE(f->WorkSteps(), 20000000u);
            EXPECT_EQ(p.empty(), c.open);
        }
    }
}

// A hatch whose foresight passes (it leaves two lines at each edge's ends to the walk:
// 19,998,000 points here) but whose lines would lay more points than the limit ends
// before its first line, at once; a smaller one lays the points its lines cross.
TEST(Hatch, HatchOverrunningItsForesightEndsBeforeTheFirstLine)
{
    // A comb of 1,000 teeth: every line from 40 up crosses 2,000 edges, 50 apart.
    auto comb = [](double height) {
        Ring r{GPoint(0, -10)};
        for (int i = 0; i < 1000; ++i) {
            r.push_back(GPoint(20.0 * i + 10, height));
            r.push_back(GPoint(20.0 * i + 20, 0));
        }
        r.push_back(GPoint(20.0 * 1000 + 10, -10));
        return r;
    };
    const struct {
        const char* name;
        double height;
        uint64_t points;   // 0: beyond the limit
    } cases[] = {
        {"10,001 lines: 20,002,000 points", 500060, 0},
        {"1,000 lines", 50010, 2000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Fill({comb(c.height)}, 1, 2);
        const auto started = std::chrono::steady_clock::now();
        const std::vector<GPoint> p = HatchPoints(*f);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(p.size(), c.points);
        if (c.points == 0) {
            EXPECT_EQ(f->WorkSteps(), 0u);
            EXPECT_EQ(f->EdgeTests(), 0u);
            EXPECT_LT(seconds, 0.1);
        } else {
            EXPECT_EQ(f->WorkSteps(), c.points / 2000);
        }
    }
}

// Each line tests only the edges it lies within: an outline of many edges is hatched
// with work that follows its crossings, not lines times edges (a million lines over
// 1,003 edges tested 500 million edges before).
TEST(Hatch, HatchWorkFollowsTheCrossings)
{
    auto polygon = [](double rx, double ry, int n) {
        Ring r;
        for (int i = 0; i < n; ++i) r.push_back(GPoint(rx * std::cos(2 * M_PI * i / n), ry * std::sin(2 * M_PI * i / n)));
        return r;
    };
    // A comb of n teeth as tall as the box: each line crosses every tooth twice.
    auto comb = [](double height, int n) {
        Ring r{GPoint(0, -10)};
        for (int i = 0; i < n; ++i) {
            r.push_back(GPoint(20.0 * i + 10, height));
            r.push_back(GPoint(20.0 * i + 20, 0));
        }
        r.push_back(GPoint(20.0 * n + 10, -10));
        return r;
    };
    const struct {
        const char* name;
        Ring ring;
        uint64_t lines;   // 50 between lines
        uint64_t crossingsPerLine;
    } cases[] = {
        {"1,003 edges, a million lines", polygon(1000, 2.5e7, 1003), 1000000, 2},
        {"1,003 edges, 100,000 lines", polygon(1000, 2.5e6, 1003), 100000, 2},
        {"comb of 402 edges, 4,000 lines", comb(2e5, 200), 4000, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Fill({c.ring}, 1, 2);
        const std::vector<GPoint> p = HatchPoints(*f);
        const uint64_t edges = c.ring.size();
        EXPECT_GE(f->WorkSteps() + 2, c.lines);
        EXPECT_LE(f->WorkSteps(), c.lines);
        EXPECT_GE(p.size() + 2 * c.crossingsPerLine, c.crossingsPerLine * f->WorkSteps());
        EXPECT_LE(p.size(), c.crossingsPerLine * f->WorkSteps());
        // Every crossing laid was tested once, and every edge at most once more.
        EXPECT_GE(f->EdgeTests(), p.size());
        EXPECT_LE(f->EdgeTests(), p.size() + edges + f->WorkSteps());
    }
}

// The sweep over edges sorted by their lesser end gives each line the crossings the
// walk over every edge gives, bit for bit and in the same order, for outlines of
// every kind: edges between two lines, level edges, shared ends, infinite and
// not-a-number ends, open outlines, rows and columns.
TEST(Hatch, SweepOfSortedEdgesGivesTheWalksCrossings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(58);
    std::uniform_real_distribution<double> coord(-1000, 1000);
    std::vector<LineSeg> scattered;
    for (int i = 0; i < 3000; ++i) scattered.emplace_back(GPoint(coord(random), coord(random)), GPoint(coord(random), coord(random)));
    std::vector<LineSeg> snapped;   // ends on the lines and on each other
    for (int i = 0; i < 2000; ++i)
        snapped.emplace_back(GPoint(std::round(coord(random) / 50) * 50, std::round(coord(random) / 50) * 50),
                             GPoint(std::round(coord(random) / 50) * 50, std::round(coord(random) / 50) * 50));
    std::vector<LineSeg> odd = {
        LineSeg(GPoint(0, -1000), GPoint(100, 1000)),   LineSeg(GPoint(100, 1000), GPoint(0, -1000)),
        LineSeg(GPoint(0, 10), GPoint(500, 20)),        LineSeg(GPoint(-300, 0), GPoint(300, 0)),
        LineSeg(GPoint(nan, -500), GPoint(0, 400)),     LineSeg(GPoint(0, nan), GPoint(0, 400)),
        LineSeg(GPoint(0, 400), GPoint(0, nan)),        LineSeg(GPoint(nan, nan), GPoint(nan, nan)),
        LineSeg(GPoint(0, -inf), GPoint(10, 300)),      LineSeg(GPoint(0, 200), GPoint(10, inf)),
        LineSeg(GPoint(inf, -700), GPoint(-inf, 700)),  LineSeg(GPoint(5, 5), GPoint(5, 5)),
        LineSeg(GPoint(0, -1000), GPoint(100, 1000)),   LineSeg(GPoint(1e300, -800), GPoint(-1e300, 800)),
    };
    std::vector<LineSeg> square;
    const Ring sq = Square(-900, -900, 900, 900);
    for (size_t i = 0; i < sq.size(); ++i) square.emplace_back(sq[i], sq[(i + 1) % sq.size()]);
    const struct {
        const char* name;
        const std::vector<LineSeg>& edges;
    } outlines[] = {{"scattered", scattered}, {"snapped", snapped}, {"odd ends", odd}, {"square", square}};
    for (const auto& o : outlines)
        for (bool columns : {false, true})
            for (double d : {50.0, 7.3, 333.0}) {
                SCOPED_TRACE(std::string(o.name) + (columns ? " columns " : " rows ") + std::to_string(d));
                SOwnedList<LineSeg> walked;
                SList<LineSeg*> listed;
                for (const LineSeg& e : o.edges) {
                    walked.Adopt(std::make_unique<LineSeg>(e));
                    listed.AddTail(const_cast<LineSeg*>(&e));
                }
                ScanLineSweep sweep(listed, columns);
                uint64_t crossings = 0, lines = 0;
                for (double v = -1000 + d; v < 1000; v += d, ++lines) {
                    SPointList old, now;
                    hatchsweep::Collect(walked, v, columns, true, old);
                    sweep.Collect(v, now);
                    ASSERT_EQ(old.GetCount(), now.GetCount()) << v;
                    for (auto a = old.GetHeadPosition(), b = now.GetHeadPosition(); a && b;
                         a = old.GetNext(a), b = now.GetNext(b))
                        ASSERT_EQ(std::memcmp(a, b, sizeof(GPoint)), 0) << v;
                    crossings += now.GetCount();
                }
                EXPECT_GE(sweep.Tests(), crossings);
                EXPECT_LE(sweep.Tests(), crossings + o.edges.size());
            }
}

// The hatch line equals, point for point and bit for bit (strengths included),
// the line laid by the walk over every edge with the list sort of each line's
// crossings, for outlines whose crossings are distinct, repeated, zero, not a
// number or infinite, in every sweep direction and from every corner.
TEST(Hatch, LineEqualsTheWalkOverEveryEdgeSortedAsAList)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(5858);
    std::uniform_real_distribution<double> coord(-1000, 1000);
    Ring scattered;
    for (int i = 0; i < 400; ++i) scattered.push_back(GPoint(coord(random), coord(random)));
    Ring snapped;   // crossings repeated where ends meet the lines
    for (int i = 0; i < 300; ++i) snapped.push_back(GPoint(std::round(coord(random) / 50) * 50, std::round(coord(random) / 50) * 50));
    Ring star;      // many crossings a line, some at zero
    for (int i = 0; i < 40; ++i) {
        const double a = i * 3.14159265358979 / 20, r = i % 2 ? 300 : 1000;
        star.push_back(GPoint(std::round(r * std::cos(a)), std::round(r * std::sin(a))));
    }
    const std::vector<Ring> cross = {Square(-1000, -1000, 1000, 1000), Ring{GPoint(0, -900), GPoint(0, 900)},
                                     Ring{GPoint(-900, 0), GPoint(900, 0)}};
    // Ends not a number (in the scan direction: crossings not a number on every later line), a point, a level edge.
    const std::vector<Ring> odd = {Square(-1000, -1000, 1000, 1000), Ring{GPoint(nan, -500), GPoint(0, 400)},
                                   Ring{GPoint(-500, nan), GPoint(400, 0)}, Ring{GPoint(5, 5), GPoint(5, 5)},
                                   Ring{GPoint(-300, 10), GPoint(300, 10)}};
    const struct {
        const char* name;
        std::vector<Ring> rings;
    } outlines[] = {{"scattered", {scattered}}, {"snapped", {snapped}}, {"star", {star}},
                    {"square with a hole", {Square(-1000, -1000, 1000, 1000), Square(-300, -300, 300, 300)}},
                    {"zero crossings", cross}, {"odd ends", odd}};
    for (const auto& o : outlines)
        for (uint32_t dir : {1u, 2u, 3u, 4u})
            for (uint32_t corner : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(std::string(o.name) + " dir " + std::to_string(dir) + " corner " + std::to_string(corner));
                auto f = Fill(o.rings, dir, corner, 254.0);   // a pitch of 100
                GBox box;
                f->GetBoundRect(box);
                const GPoint c = box.Centre();
                const double d = 25400.0 / 254.0;
                auto flip = [&](GPoint& p) {
                    if (corner == 1 || corner == 3) p.y = 2 * c.y - p.y;
                    if (corner == 3 || corner == 4) p.x = 2 * c.x - p.x;
                };
                SOwnedList<LineSeg> work;
                for (const Ring& r : o.rings)
                    for (size_t i = 0; i < r.size(); ++i) {
                        auto e = std::make_unique<LineSeg>(r[i], r[(i + 1) % r.size()]);
                        flip(e->start);
                        flip(e->end);
                        work.Adopt(std::move(e));
                    }
                const bool columns = dir == 3 || dir == 4, alternate = dir == 1 || dir == 3;
                std::vector<GPoint> expected;
                uint32_t lines = 0;
                const double lo = columns ? box.min.x : box.min.y, hi = columns ? box.max.x : box.max.y;
                ASSERT_TRUE(hatchsweep::LineCountUsable(lo, hi, d)) << lo << " " << hi;
                for (double v = lo + d; v < hi; v += d) {
                    SPointList hits;
                    hatchsweep::Collect(work, v, columns, true, hits);
                    if (hits.GetCount() < 2) continue;
                    ++lines;
                    hatchsweep::Order(hits, columns, !alternate || (lines & 1) != 0);
                    for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos)) {
                        GPoint p = *pos;
                        flip(p);
                        p.strength = (expected.size() & 1) ? kFullStrength : 0;
                        expected.push_back(p);
                    }
                }
                GGroup* g = f->GetGeometry();
                ASSERT_NE(g, nullptr);
                ASSERT_NE(g->FirstMember(), nullptr);
                const auto* line = static_cast<const GLine*>(*g->FirstMember());
                const LineVertexView got = line->VertexView();
                ASSERT_GT(expected.size(), 4u);
                ASSERT_EQ(got.size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i) {
                    const ShapeVertex v = got[i];
                    ASSERT_EQ(std::memcmp(&v.x, &expected[i].x, sizeof(double)), 0) << i << " x " << v.x << " " << expected[i].x;
                    ASSERT_EQ(std::memcmp(&v.y, &expected[i].y, sizeof(double)), 0) << i << " y " << v.y << " " << expected[i].y;
                    ASSERT_EQ(v.strength, expected[i].strength) << i;
                }
                // The same points added one by one give the same box and record.
                GLine single;
                single.SetLayerId(line->LayerId());
                single.SetProcess(line->Process());
                single.SetColor(line->Color());
                single.SetWorkMethod(dir);
                single.SetLineTypeValue(2);
                single.SetClosed(0);
                single.SetExplodeMaskValue(0xF0);
                for (const GPoint& p : expected) single.AddPointValue(p);
                GBox a, b;
                line->GetBoundRect(a);
                single.GetBoundRect(b);
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
                std::vector<uint8_t> ra(line->WriteFlat(0, nullptr)), rb(single.WriteFlat(0, nullptr));
                line->WriteFlat(uint32_t(ra.size()), ra.data());
                single.WriteFlat(uint32_t(rb.size()), rb.data());
                EXPECT_EQ(ra, rb);
            }
}

// Outside truth: every drawn stretch inside, drawn length x pitch = area.
void CheckWithShapely(const std::vector<Ring>& rings, uint32_t dir, uint32_t corner, const std::string& name)
{
    auto f = Fill(rings, dir, corner);
    const std::vector<GPoint> p = HatchPoints(*f);
    ASSERT_FALSE(p.empty()) << name;
    const std::string path = TempPath(name + ".txt");
    std::ofstream o(path);
    o.precision(17);
    for (const Ring& r : rings) {
        o << "R";
        for (const GPoint& q : r) o << " " << q.x << " " << q.y;
        o << "\n";
    }
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].strength == 10000) o << "S " << p[i - 1].x << " " << p[i - 1].y << " " << p[i].x << " " << p[i].y << "\n";
    o << "P " << 25400.0 / f->sweep_prec << "\n";
    o.close();
    std::string out;
    EXPECT_EQ(rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR + "/tests/filter_raster/hatch_check.py " + path + " 2>&1",
                  &out), 0)
        << name << "\n" << out;
}

TEST(Hatch, AgreesWithShapely)
{
    if (rastertest::Run("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "shapely missing";
    CheckWithShapely({Square(0, 0, 1000, 1000), Square(300, 300, 700, 700)}, 1, 3, "ring");
    Ring star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * kPi / 5, r = (i % 2) ? 400 : 1000;
        star.emplace_back(2000 + r * std::cos(a), 1500 + r * std::sin(a));
    }
    CheckWithShapely({star}, 3, 1, "star");
    Ring ellipse;
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 2 * kPi / 10000;
        ellipse.emplace_back(3000 * std::cos(a), 1000 * std::sin(a));
    }
    CheckWithShapely({ellipse}, 1, 2, "ellipse");
    // Random simple polygons: star-shaped about the origin with random radii.
    std::mt19937 rng(11);
    for (int k = 0; k < 5; ++k) {
        Ring r;
        const int n = 5 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * kPi / n, rad = 200 + double(rng() % 2000);
            r.emplace_back(rad * std::cos(a), rad * std::sin(a));
        }
        CheckWithShapely({r}, 1 + uint32_t(k % 4), 1 + uint32_t(k % 4), "random" + std::to_string(k));
    }
}

// The raster route on a concave outline with a hole: set pixels lie in the outline
// (within a pixel) and cover its area within a perimeter x pixel band, by shapely.
TEST(Hatch, RasterRouteAgreesWithShapely)
{
    if (rastertest::Run("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "shapely missing";
    const Ring outline = {GPoint(0, 0), GPoint(6000, 0), GPoint(6000, 2500), GPoint(2500, 2500),
                          GPoint(2500, 6000), GPoint(0, 6000)};   // an L
    const Ring hole = Square(700, 700, 1800, 1800);
    for (double prec : {508.0, 1016.0}) {
        SCOPED_TRACE(prec);
        auto f = Fill({outline, hole}, 1, 2, prec);
        GGroup out;
        f->Explode(&out, nullptr, ExplodeMode::Exact);
        ASSERT_EQ(out.CountMembers(false), 1u);
        auto* bmp = dynamic_cast<GBitmap*>(*out.FirstMember());
        ASSERT_TRUE(bmp);
        const double d = 25400.0 / prec, px = d > 100 ? 100 : d;
        const int w = bmp->ImageWidth(), h = bmp->ImageHeight();
        const int rowBytes = ((w + 31) / 32) * 4;
        const std::string path = TempPath("raster" + std::to_string(int(prec)) + ".txt");
        std::ofstream o(path);
        o.precision(17);
        for (const Ring& r : {outline, hole}) {
            o << "R";
            for (const GPoint& q : r) o << " " << q.x << " " << q.y;
            o << "\n";
        }
        o << "G 0 0 " << px << " " << d << "\n";
        const uint8_t* bits = bmp->Pixels();
        int set = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1) {
                    o << "X " << x << " " << y << "\n";
                    ++set;
                }
        o.close();
        EXPECT_GT(set, 0);
        std::string report;
        EXPECT_EQ(rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR +
                                      "/tests/filter_raster/hatch_raster_check.py " + path + " 2>&1",
                                  &report),
                  0)
            << report;
    }
}

} // namespace

// A hatch line and the copies handed out keep their points packed, moves
// (strength 0) included, and write the same record as the same line listed.
TEST(Hatch, LinesStayPackedAndWriteAsListed)
{
    auto record = [](const GLine& l) {
        std::vector<uint8_t> r(l.WriteFlat(0, nullptr));
        l.WriteFlat(uint32_t(r.size()), r.data());
        return r;
    };
    for (uint32_t dir : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(dir);
        auto f = Fill({Square(0, 0, 1000, 1000), Square(300, 300, 600, 600)}, dir, 2, 2540.0);
        GGroup* g = f->GetGeometry();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->FirstMember(), nullptr);
        auto* line = static_cast<GLine*>(*g->FirstMember());
        ASSERT_GT(line->GetPointCount(), 4u);
        EXPECT_TRUE(line->IsPacked());
        bool moves = false;
        for (const ShapeVertex& v : line->Vertices()) moves |= v.strength == 0;
        EXPECT_TRUE(moves);
        GLine listed(*line);
        ASSERT_NE(listed.GetHeadPosition(), nullptr);
        ASSERT_FALSE(listed.IsPacked());
        EXPECT_EQ(record(*line), record(listed));
        GGroup out;
        f->Explode(&out, nullptr, ExplodeMode::Lines);
        ASSERT_EQ(out.MemberCount(), 1u);
        auto* handed = static_cast<GLine*>(*out.FirstMember());
        EXPECT_TRUE(handed->IsPacked());
        EXPECT_TRUE(line->IsPacked());
        EXPECT_EQ(handed->Vertices().size(), line->Vertices().size());
    }
}

// The count of a line's crossings from the edges' sorted ends is the count the walk
// over every edge finds, for outlines of every kind, rows and columns, at each end,
// just beside it, between ends, and at positions infinite or not a number.
TEST(Hatch, EdgeSpanCountEqualsTheWalkOverEveryEdge)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    Ring scattered;
    for (int i = 0; i < 200; ++i) scattered.push_back(GPoint(coordinate(random), coordinate(random)));
    Ring snapped;
    for (int i = 0; i < 150; ++i) snapped.push_back(GPoint(std::round(coordinate(random) / 100) * 100, std::round(coordinate(random) / 100) * 100));
    const struct {
        const char* name;
        std::vector<Ring> rings;
    } cases[] = {
        {"scattered", {scattered}},
        {"snapped to a grid", {snapped}},
        {"square with a hole", {Square(0, 0, 1000, 1000), Square(200, 200, 800, 800)}},
        {"level and upright edges", {{GPoint(0, 0), GPoint(500, 0), GPoint(500, 500), GPoint(0, 500)}}},
        {"ends not a number", {{GPoint(nan, 0), GPoint(100, nan), GPoint(100, 100), GPoint(0, 100)}}},
        {"infinite ends", {{GPoint(-inf, 0), GPoint(100, inf), GPoint(100, 100)}}},
    };
    for (const auto& c : cases)
        for (bool columns : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (columns ? " columns" : " rows"));
            SList<LineSeg*> edges;
            for (const Ring& r : c.rings)
                for (size_t i = 0; i < r.size(); ++i) edges.AddTail(new LineSeg(r[i], r[(i + 1) % r.size()]));
            std::vector<double> at{nan, inf, -inf, 0.0, -0.0};
            for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos))
                for (const GPoint& e : {(*pos)->start, (*pos)->end}) {
                    const double v = columns ? e.x : e.y;
                    at.insert(at.end(), {v, std::nextafter(v, -inf), std::nextafter(v, inf), v + 0.5, v - 0.5});
                }
            const EdgeSpanCount count(edges, columns);
            for (double v : at) {
                SPointList hits;
                CollectEdgeCrossings(edges, v, columns, hits);
                ASSERT_EQ(count.CrossingsAt(v), hits.GetCount()) << v;
                ASSERT_EQ(count.PointsAt(v), hits.GetCount() >= 2 ? hits.GetCount() : 0u) << v;
            }
            for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) delete *pos;
        }
}

// The one-bit image of a hatch sets the pixels that the walk over every edge with the
// list sort sets, row by row, bit for bit: the rows' crossings sorted on an array
// (by value, or by the list sort's own steps where a crossing is zero or not a number)
// give the list's order. Outlines scattered, snapped, with a hole, open, with crossings
// at zero and with an end not a number.
TEST(Hatch, RasterRouteEqualsTheWalkOverEveryEdgeSortedAsAList)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(9);
    std::uniform_real_distribution<double> coordinate(-3000, 3000);
    Ring scattered, snapped;
    for (int i = 0; i < 120; ++i) scattered.push_back(GPoint(coordinate(random), coordinate(random)));
    for (int i = 0; i < 90; ++i) snapped.push_back(GPoint(std::round(coordinate(random) / 500) * 500, std::round(coordinate(random) / 500) * 500));
    const struct {
        const char* name;
        std::vector<Ring> rings;
    } cases[] = {
        {"scattered", {scattered}},
        {"snapped", {snapped}},
        {"square with a hole", {Square(-2000, -2000, 2000, 2000), Square(-500, -500, 500, 500)}},
        {"crossings at zero", {{GPoint(0, -2000), GPoint(0, 2000), GPoint(1500, 0), GPoint(-1500, 1000)}}},
        {"an end not a number", {{GPoint(1000, -1000), GPoint(1000, 1000), GPoint(-1000, 1500), GPoint(nan, -1000)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Fill(c.rings, 1, 2);
        GGroup out;
        f->Explode(&out, nullptr, ExplodeMode::Exact);
        ASSERT_EQ(out.CountMembers(false), 1u);
        auto* bmp = dynamic_cast<GBitmap*>(*out.FirstMember());
        ASSERT_TRUE(bmp);
        // The old rows: every edge walked, the crossings sorted as a list.
        GBox box;
        f->GetBoundRect(box);
        SList<LineSeg*> edges;
        for (const Ring& r : c.rings)
            for (size_t i = 0; i < r.size(); ++i) edges.AddTail(new LineSeg(r[i], r[(i + 1) % r.size()]));
        const double d = 50, px = 50;
        const uint64_t w = uint64_t(std::trunc((box.max.x - box.min.x) / px + 0.5));
        const uint64_t h = uint64_t(std::trunc((box.max.y - box.min.y) / d + 0.5));
        ASSERT_EQ(uint64_t(bmp->ImageWidth()), w);
        ASSERT_EQ(uint64_t(bmp->ImageHeight()), h);
        const uint64_t rowBytes = ((w + 31) / 32) * 4;
        std::vector<uint8_t> expected(rowBytes * h, 0);
        uint64_t k = 0;
        for (double y = box.min.y + d; y < box.max.y; y += d) {
            SPointList hits;
            hatchsweep::Collect(edges, y, false, hits);
            if (hits.GetCount() < 2) continue;
            hatchsweep::Order(hits, false, true);
            const GPoint* prev = nullptr;
            for (auto pos = hits.GetHeadPosition(); pos; pos = hits.GetNext(pos), ++k) {
                if ((k & 1) && prev) {
                    const double row = std::min(std::trunc((y - box.min.y) / d), double(h - 1));
                    double first = std::trunc((prev->x - box.min.x) / px);
                    if (!(first > 0)) first = 0;
                    const double last = std::min(std::trunc((pos->x - box.min.x) / px), double(w - 1));
                    const uint64_t ry = uint64_t(row);
                    if (ry != 0 && ry != h - 1 && row >= 0 && last >= 1)
                        for (uint64_t x = std::max<uint64_t>(uint64_t(first), 1); x < std::min<uint64_t>(uint64_t(last), w - 1); ++x)
                            expected[ry * rowBytes + x / 8] |= uint8_t(0x80u >> (x % 8));
                }
                prev = pos;
            }
        }
        for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) delete *pos;
        EXPECT_EQ(std::vector<uint8_t>(bmp->Pixels(), bmp->Pixels() + expected.size()), expected);
    }
}
