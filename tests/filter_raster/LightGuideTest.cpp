#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DotTestSupport.h"
#include "RasterTestSupport.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/core/GraphFactory.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/raster/GLightGuide.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using namespace dottest;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void AddRing(GLightGuide& g, const Ring& r)
{
    for (size_t i = 0; i < r.size(); ++i) g.AddEdge(LineSeg(r[i], r[(i + 1) % r.size()]));
}

std::unique_ptr<GLightGuide> Plate(const std::vector<Ring>& rings, uint32_t mode = 0)
{
    auto g = std::make_unique<GLightGuide>();
    g->SetLayerId(0);   // a group takes no member of layer above 255
    for (const Ring& r : rings) AddRing(*g, r);
    g->work_mode = mode;
    return g;
}

void SetCurve(LightGuideParams& p, int i, std::vector<std::pair<double, double>> pts)
{
    p.curves[i].RemoveAll();
    for (auto& q : pts) p.curves[i].AddTail(GPoint(q.first, q.second, 0, 0));
}

TEST(LightGuide, DefaultRecordRoundTripsAndReadsOutside)
{
    GLightGuide g;
    EXPECT_EQ(g.Type(), uint32_t(GT_LIGHTGUIDE));
    EXPECT_EQ(g.ExplodeMask(), 0xF1u);
    const std::vector<uint8_t> r = Record(g);
    ASSERT_EQ(r.size(), 3200u);
    std::unique_ptr<GLightGuide> back;
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    EXPECT_EQ(Record(*back), r);

    const std::string path = rastertest::TempPath("lg.rec");
    ASSERT_TRUE(rastertest::WriteFile(path, r));
    std::string out;
    ASSERT_EQ(rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR +
                                  "/tests/filter_raster/lightguide_record.py " + path,
                              &out),
              0);
    std::istringstream in(out);
    std::string fields, areas, counts, point;
    std::getline(in, fields);
    std::getline(in, areas);
    std::getline(in, counts);
    EXPECT_EQ(fields, "2 0 0.0 0.0 0.0 10000 100000.0 100000.0 2000.0 2000.0 5000.0 5000.0 1 0 0 50000.0 2000.0 "
                      "2000.0 5000.0");
    EXPECT_EQ(areas, "100 100 100 100 100 100 100 100 100");
    EXPECT_EQ(counts, "0 3 3 3 3 2 2 2");
    std::getline(in, point);
    EXPECT_EQ(point, "-50000.0 1000.0 0.0 0");   // curveSizeX's first control point
}

TEST(LightGuide, EdgesIntervalsAndCurvesRoundTrip)
{
    auto g = Plate({Square(-5, -3, 5, 3)});
    LightGuideParams p;
    g->GetParams(p);
    p.intervalx = 3000.0;
    p.intervaly = 7000.0;
    p.area_rc = 150;
    SetCurve(p, GLightGuide::CurveSize, {{0, 1200}, {10000, 1800}, {50000, 900}});
    g->SetParams(p);
    g->start_corner = 1;
    const std::vector<uint8_t> r = Record(*g);
    ASSERT_EQ(r.size(), 2624u + 64 * 4 + 32 * (3 + 3 + 3 + 3 + 3 + 2 + 2));
    std::unique_ptr<GLightGuide> back;
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    EXPECT_EQ(back->intervalx, 3000.0);
    EXPECT_EQ(back->intervaly, 7000.0);
    EXPECT_EQ(back->area_rc, 150u);
    EXPECT_EQ(back->start_corner, 1u);
    EXPECT_EQ(back->curveSize()->GetPointCount(), 3u);
    EXPECT_EQ(Record(*back), r);
    GLightGuide copy(*back);
    EXPECT_EQ(Record(copy), r);
}

TEST(LightGuide, MalformedRecordsAreRefused)
{
    auto g = Plate({Square(0, 0, 10, 10)});
    const std::vector<uint8_t> good = Record(*g);
    std::unique_ptr<GLightGuide> back;
    // Shorter than the fixed part, points past the end, counts that wrap in 32 bits.
    std::vector<uint8_t> r = good;
    EXPECT_EQ(ReadBack(r, back, 2623), FlatCreate::Refused);
    EXPECT_EQ(ReadBack(r, back, uint32_t(good.size() - 1)), FlatCreate::Refused);
    for (uint32_t off : {2592u, 2596u, 2620u}) {
        for (uint32_t v : {5u, 0x80000000u, 0xFFFFFFFFu}) {
            r = good;
            std::memcpy(&r[off], &v, 4);
            EXPECT_EQ(ReadBack(r, back), FlatCreate::Refused) << off << " " << v;
        }
    }
    // A curve of fewer than two points reads back with an empty flattened curve.
    r = good;
    const uint32_t counts[8] = {4, 1, 0, 3, 3, 2, 2, 2};
    std::memcpy(&r[2592], counts, 32);
    ASSERT_EQ(ReadBack(r, back, 2624 + 32 * (8 + 1 + 0 + 12)), FlatCreate::Created);
    EXPECT_EQ(back->FlatCurveAt(0)->GetPointCount(), 0u);
    EXPECT_EQ(back->CurveValue(0, 0, 0), 1000.0);
    EXPECT_EQ(back->CurveValue(0, 1, 0), 1000.0);
}

TEST(LightGuide, BoxQueriesCornersAndMove)
{
    auto g = Plate({Square(0, 0, 10, 10)});
    double tol = 0;
    const struct { double x; uint32_t in; } hits[] = {{5, 1}, {10, 0}, {15, 0}};
    for (const auto& h : hits) {
        uint32_t flags = 1;
        EXPECT_EQ(g->HitTest(GPoint(h.x, 5), tol, flags, nullptr), int(h.in)) << h.x;
        EXPECT_EQ(flags, h.in);
    }
    uint32_t flags = 2;
    EXPECT_EQ(g->HitTest(GPoint(5, 5), tol, flags, nullptr), 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_FALSE(g->Contains(GPoint(0, 5)));
    EXPECT_TRUE(g->Contains(GPoint(1, 5)));
    g->SetStartNear(GPoint(-1, 5));   // as far from corner 0 as from corner 1
    EXPECT_EQ(g->start_corner, 0u);
    g->SetStartNear(GPoint(11, 11));
    EXPECT_EQ(g->start_corner, 2u);

    auto m = Plate({Square(-5, -3, 5, 3)});
    GPoint mark;
    m->GetMarkPoint(mark);
    EXPECT_EQ(mark.x, -5);
    EXPECT_EQ(mark.y, -3);
    EXPECT_EQ(mark.strength, 10000u);
    GPoint s(1, 1), e(2, 2);
    m->SetEnablePathOpt(0);
    m->start_corner = 1;
    m->GetEndPoints(0, GPoint(100, 100), s, e);
    EXPECT_EQ(s.x, -5);
    EXPECT_EQ(s.y, 3);
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.y, -3);
    m->SetEnablePathOpt(1);
    m->GetEndPoints(0, GPoint(100, 100), s, e);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 3);

    // Moving shifts edges, centre, box and dots, never the curves.
    m = Plate({Square(-5000, -3000, 5000, 3000)});
    m->Explode(nullptr, nullptr, ExplodeMode::Generate);
    ASSERT_GT(m->DotLine()->GetPointCount(), 0u);
    const GPoint firstDot = **m->DotLine()->GetHeadPosition();
    const double before = m->CurveValue(0, 0, -40000);
    m->Move(100, 200, 0);
    EXPECT_EQ(m->center.x, 100);
    EXPECT_EQ(m->center.y, 200);
    EXPECT_EQ((*m->Edges().GetHeadPosition())->start.x, -4900);
    m->GetMarkPoint(mark);
    EXPECT_EQ(mark.x, -4900);
    EXPECT_EQ(mark.y, -2800);
    EXPECT_EQ((**m->DotLine()->GetHeadPosition()).x, firstDot.x + 100);
    EXPECT_EQ(m->CurveValue(0, 0, -40000), before);
    EXPECT_EQ(m->curveSizeX()->Vertices().at(0).x, -50000);
    m->SetLock(1);
    m->Move(1, 1, 0);
    EXPECT_EQ(m->center.x, 100);
}

// The default plate inside a square boundary: dots of 1000 on a 2000 pitch,
// rows at +-1000, +-3000, ..., even global rows shifted -500 in x, odd +500.
TEST(LightGuide, DefaultPlateDots)
{
    auto g = Plate({Square(-60000, -60000, 60000, 60000)});
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const std::vector<GPoint> dots = Points(g->DotLine());
    ASSERT_EQ(dots.size(), 50u * 50u);
    std::set<double> rows;
    for (const GPoint& d : dots) {
        EXPECT_EQ(d.z, 1000.0);
        EXPECT_EQ(d.strength, 10000u);
        rows.insert(d.y);
        const int R = d.y > 0 ? int((d.y - 1000) / 2000) : -1 - int((-d.y - 1000) / 2000);
        const double raw = d.x - (R % 2 == 0 ? -500 : 500);   // unshifted centre: an odd multiple of 1000
        EXPECT_EQ(std::fmod(std::fabs(raw), 2000.0), 1000.0) << d.x << " " << d.y;
    }
    EXPECT_EQ(rows.size(), 50u);
    EXPECT_EQ(*rows.begin(), -49000.0);
    EXPECT_EQ(*rows.rbegin(), 49000.0);
    EXPECT_EQ(dots[0].x, 500.0);    // first row above the centre line, first dot right of it
    EXPECT_EQ(dots[0].y, 1000.0);
    EXPECT_EQ(g->MinDotSize(), 1000.0);
    EXPECT_EQ(g->MaxDotSize(), 1000.0);

    // Output: all dots alike, so every stroke is full strength; rows alternate.
    GGroup target;
    g->start_corner = 0;
    g->Explode(&target, nullptr, ExplodeMode::Machine);
    ASSERT_EQ(target.MemberCount(), 1u);
    const std::vector<GPoint> out = Points(Lines(target)[0]);
    ASSERT_EQ(out.size(), 2 * dots.size());
    EXPECT_EQ(out[0].y, -49000.0);
    EXPECT_LT(out[0].x, out[1].x);
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i].strength, 0u);
        EXPECT_EQ(out[i + 1].strength, 10000u);
        EXPECT_EQ(std::fabs(out[i + 1].x - out[i].x), 1000.0);
    }
    EXPECT_GT(out[100].x, out[101].x);   // the second row runs back
}

TEST(LightGuide, EllipticalDotsAndTheirScanLines)
{
    auto g = Plate({Square(-6000, -6000, 6000, 6000)}, 1);
    g->width = g->height = 10000;
    g->start_corner = 0;
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const std::vector<GPoint> dots = Points(g->DotLine());
    ASSERT_EQ(dots.size(), 36u);   // rows and columns at +-1000, +-3000, +-5000 (x staggered by 500)
    for (const GPoint& d : dots) {
        EXPECT_EQ(d.z, 1000.0);
        EXPECT_EQ(d.strength, 1000000u);   // 1000 high
        EXPECT_EQ(std::fmod(std::fabs(d.y), 2000.0), 1000.0);
    }
    GGroup t;
    g->Explode(&t, nullptr, ExplodeMode::Lines);
    const std::vector<GPoint> out = Points(Lines(t).at(0));
    // Scan lines every 50 from -5950: 19 strictly inside each dot's height.
    ASSERT_EQ(out.size(), 2u * 36u * 19u);
    double longest = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i].strength, 0u);
        EXPECT_EQ(out[i + 1].y, out[i].y);
        longest = std::max(longest, std::fabs(out[i + 1].x - out[i].x));
    }
    EXPECT_NEAR(longest, 1000.0, 1e-9);   // the line through a centre crosses the whole width
    EXPECT_LT(out[0].x, out[1].x);        // first scan line ascending
}

TEST(LightGuide, CurveValuesAndAreaFactor)
{
    GLightGuide g;
    LightGuideParams p;
    g.GetParams(p);
    SetCurve(p, GLightGuide::CurveIntervalX, {{-1000, 100}, {1000, 300}});
    g.SetParams(p);
    EXPECT_NEAR(g.CurveValue(1, 0, 0), 200.0, 1e-9);
    EXPECT_EQ(g.CurveValue(1, 0, -1000), 100.0);
    EXPECT_EQ(g.CurveValue(1, 0, 1000), 2000.0);   // the last control point reads the default
    EXPECT_EQ(g.CurveValue(1, 0, -1001), 2000.0);
    EXPECT_EQ(g.CurveValue(1, 0, kNan), 2000.0);
    EXPECT_EQ(g.CurveValue(2, 2, 0), 2000.0);
    EXPECT_EQ(g.AreaFactor(0, 0), 1.0);
    g.area_ru = 300;
    g.area_uc = 200;
    EXPECT_NEAR(g.AreaFactor(50000, 50000), 3.0, 1e-12);
    EXPECT_NEAR(g.AreaFactor(0, 50000), 2.0, 1e-12);
    EXPECT_NEAR(g.AreaFactor(-50000, -50000), 1.0, 1e-12);
}

TEST(LightGuide, RingDashCounts)
{
    auto g = Plate({Square(-1, -1, 1, 1)}, 3);
    LightGuideParams p;
    g->GetParams(p);
    p.radius = 1999;   // below the first ring
    g->SetParams(p);
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    EXPECT_EQ(g->DotLine()->GetPointCount(), 0u);

    p.radius = 2000;
    g->SetParams(p);
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    std::vector<GPoint> d = Points(g->DotLine());
    ASSERT_EQ(d.size(), 6u);   // a = 4 asin(0.25)
    EXPECT_NEAR(d[0].x, 2000 * std::cos(kPi / 18), 1e-9);
    EXPECT_NEAR(d[0].z, kPi / 18 + kPi / 2, 1e-12);
    EXPECT_EQ(d[0].strength, 500000u);

    p.radius = 6000;
    SetCurve(p, GLightGuide::CurveInterval, {{0, 5000}, {60000, 5000}});
    g->SetParams(p);
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    EXPECT_EQ(g->DotLine()->GetPointCount(), 15u);   // one ring, radius 5000

    // Dash strokes: each dash becomes a move and a stroke across its length.
    GGroup target;
    g->Explode(&target, nullptr, ExplodeMode::Lines);
    const std::vector<GPoint> out = Points(Lines(target).at(0));
    ASSERT_EQ(out.size(), 30u);
    EXPECT_NEAR(std::hypot(out[1].x - out[0].x, out[1].y - out[0].y), 1000.0, 1e-6);
}

TEST(LightGuide, GradedStrokeStrengths)
{
    auto g = Plate({Square(-60000, -60000, 60000, 60000)});
    g->area_c = 100;
    g->area_ru = g->area_rd = g->area_lu = g->area_ld = 200;
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const double lo = g->MinDotSize(), hi = g->MaxDotSize();
    EXPECT_LT(lo, hi);
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);   // asked again: kept as they were
    EXPECT_EQ(g->MinDotSize(), lo);
    GGroup target;
    g->Explode(&target, nullptr, ExplodeMode::Lines);
    uint32_t least = 100000, most = 0;
    for (const GPoint& q : Points(Lines(target).at(0)))
        if (q.strength) {
            least = std::min(least, q.strength);
            most = std::max(most, q.strength);
        }
    EXPECT_EQ(least, 2u);
    EXPECT_EQ(most, 9999u);
}

TEST(LightGuide, HatchLinesAndTheirOutputs)
{
    auto g = Plate({Square(0, 0, 20000, 10000)}, 2);
    g->center = GPoint(10000, 5000);
    g->row_mismatch = 0;
    g->column_mismatch = 0;
    GGroup none;
    g->Explode(&none, nullptr, ExplodeMode::Lines);
    ASSERT_TRUE(g->IsPatternBuilt());
    EXPECT_EQ(g->PatternGroup()->MemberCount(), 0u);
    EXPECT_EQ(none.MemberCount(), 0u);

    auto h = Plate({Square(0, 0, 20000, 10000)}, 2);
    h->center = GPoint(10000, 5000);
    h->row_mismatch = 1;
    h->column_mismatch = 1;
    GGroup whole, split;
    h->Explode(&whole, nullptr, ExplodeMode::Lines);
    ASSERT_EQ(whole.MemberCount(), 2u);
    const std::vector<GLine*> lines = Lines(whole);
    const std::vector<GPoint> rows = Points(lines[0]);
    // Rows 2000 apart, starting 1000 off the centre line; the line on the top edge
    // takes crossings (lesser < y <= greater), the one on the bottom edge none.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].y, 10000.0);    // from the top line down
    EXPECT_EQ(rows[9].y, 2000.0);
    EXPECT_LT(rows[0].x, rows[1].x);
    EXPECT_GT(rows[2].x, rows[3].x);
    size_t runs = 0;
    for (size_t i = 0; i < rows.size(); i += 2) {
        EXPECT_EQ(rows[i].strength, 0u);
        EXPECT_EQ(rows[i + 1].strength, 10000u);
        EXPECT_EQ(rows[i].y, rows[i + 1].y);
        ++runs;
    }
    EXPECT_EQ(Points(lines[1]).size(), 20u);   // ten columns
    h->Explode(&split, nullptr, ExplodeMode::Exact);
    EXPECT_EQ(split.MemberCount(), runs + 10);
    for (GLine* l : Lines(split)) EXPECT_EQ(l->GetPointCount(), 2u);
}

TEST(LightGuide, MasksAndInvalidObjects)
{
    auto g = Plate({Square(-10000, -10000, 10000, 10000)});
    GGroup t;
    g->Explode(&t, nullptr, ExplodeMode::Grey);
    EXPECT_EQ(t.MemberCount(), 0u);
    g->Explode(&t, nullptr, ExplodeMode::Flatten);
    ASSERT_EQ(t.MemberCount(), 1u);
    EXPECT_EQ((*t.FirstMember())->Type(), uint32_t(GT_LIGHTGUIDE));
    EXPECT_EQ(g->GetGeometry(), nullptr);   // mask 1 builds no output group in mode 0
    g->SetValid(0);
    GGroup u;
    for (ExplodeMode mask : {ExplodeMode::Lines, ExplodeMode::Exact, ExplodeMode::Machine}) g->Explode(&u, nullptr, mask);
    EXPECT_EQ(u.MemberCount(), 0u);
    EXPECT_EQ(g->WriteFlat(0, nullptr), 0u);
}

// Zero, negative, tiny, NaN and infinite spacings and sizes: every build ends at
// once with nothing or a bounded field.
// Fields that need more positions or dots than the work limit end empty before the
// first step; the same settings on a small plate still lay their dots.
TEST(LightGuide, FieldsBeyondTheLimitEndBeforeTheFirstStep)
{
    struct Case {
        const char* name;
        uint32_t mode;
        double curveValue;   // every curve flat at this value; 0 keeps the defaults
        double radius;
        double side;         // width and height of the field
        bool beyond;
    };
    const Case cases[] = {
        {"graded, curves 1.0", 0, 1.0, 50000, 100000, true},
        {"elliptical, curves 1.0", 1, 1.0, 50000, 100000, true},
        {"rings, infinite radius", 3, 0, kInf, 100000, true},
        {"rings, radius 1e7", 3, 0, 1e7, 100000, true},
        {"graded, curves 1.0, small", 0, 1.0, 50000, 2000, false},
        {"elliptical, curves 1.0, small", 1, 1.0, 50000, 300, false},
        {"rings, radius 1e5", 3, 0, 1e5, 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Plate({Square(-c.side / 2, -c.side / 2, c.side / 2, c.side / 2)}, c.mode);
        if (c.curveValue != 0) {
            LightGuideParams p;
            g->GetParams(p);
            for (int i = 0; i < 7; ++i) SetCurve(p, i, {{-1e6, c.curveValue}, {1e6, c.curveValue}});
            g->SetParams(p);
        }
        g->width = g->height = c.side;
        g->radius = c.radius;
        GGroup t;
        g->Explode(&t, nullptr, ExplodeMode::Lines);
        ASSERT_TRUE(g->DotLine());
        if (c.beyond) {
            EXPECT_EQ(g->DotLine()->GetPointCount(), 0u);
            EXPECT_EQ(g->WorkSteps(), 0u);
        } else {
            EXPECT_GT(g->DotLine()->GetPointCount(), 0u);
            EXPECT_GT(g->WorkSteps(), 0u);
            EXPECT_LE(g->WorkSteps(), 20000000u);
        }
    }
}

// The budget is decided from the values the walks can meet: an infinite plate is beyond
// any limit and ends before the first step, at once; a curve value far outside the plate
// does not keep a small plate from being laid.
TEST(LightGuide, BudgetsFollowTheValuesWithinThePlate)
{
    struct Case {
        const char* name;
        uint32_t mode;
        double side;                                        // width and height of the field
        std::vector<std::pair<double, double>> curve;       // every curve; empty keeps the defaults
        bool beyond;
    };
    const Case cases[] = {
        {"graded, infinite plate", 0, kInf, {}, true},
        {"elliptical, infinite plate", 1, kInf, {}, true},
        {"graded, one large value far outside, a small plate", 0, 100000, {{-1e12, 1e9}, {-1e8, 600}, {1e8, 600}}, false},
        // Spacings of 1 over the plate (the curve is flat there, its smoothing included): far
        // beyond the limit, whatever the curve holds outside it.
        {"graded, one large value far outside, spacing 1 within", 0, 100000,
         {{-1e12, 1e9}, {-2e8, 1}, {-1e8, 1}, {1e8, 1}, {2e8, 1}}, true},
        {"elliptical, one large value far outside, spacing 1 within", 1, 100000,
         {{-1e12, 1e9}, {-2e8, 1}, {-1e8, 1}, {1e8, 1}, {2e8, 1}}, true},
        {"graded, one large value far beyond the other side", 0, 100000,
         {{-2e8, 1}, {-1e8, 1}, {1e8, 1}, {2e8, 1}, {1e12, 1e9}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Plate({Square(-50000, -50000, 50000, 50000)}, c.mode);
        if (!c.curve.empty()) {
            LightGuideParams p;
            g->GetParams(p);
            for (int i = 0; i < 7; ++i) SetCurve(p, i, c.curve);
            g->SetParams(p);
        }
        g->width = g->height = c.side;
        const auto start = std::chrono::steady_clock::now();
        GGroup t;
        g->Explode(&t, nullptr, ExplodeMode::Lines);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(g->DotLine());
        if (c.beyond) {
            EXPECT_EQ(g->DotLine()->GetPointCount(), 0u);
            EXPECT_EQ(g->WorkSteps(), 0u);
            EXPECT_LT(seconds, 0.1);
        } else {
            EXPECT_GT(g->DotLine()->GetPointCount(), 0u);
            EXPECT_GT(g->WorkSteps(), 0u);
            EXPECT_LE(g->WorkSteps(), 20000000u);
        }
    }
}

// A dot of negative size carries its half row past the plate's side: a row goes on while
// the next position is within width / 2 - d / 2. Fields whose sizes make the walk run far
// past the plate end before the first step (one was 20,131,075 steps that laid nothing);
// sizes a little below zero walk a little past it and are laid, the outline skip giving
// the dots of the whole walk.
// The dots a shortened walk laid, dot for dot those of the whole walk.
void ExpectSameDots(GLine* walked, GLine* whole)
{
    const std::vector<GPoint> got = Points(walked), expected = Points(whole);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_EQ(got[i].y, expected[i].y) << i;
        EXPECT_EQ(got[i].z, expected[i].z) << i;
        EXPECT_EQ(got[i].strength, expected[i].strength) << i;
    }
}

TEST(LightGuide, NegativeSizesCountTheWalkPastThePlate)
{
    struct Case {
        const char* name;
        uint32_t mode;
        std::vector<std::pair<double, double>> sizeX, sizeY;
        bool beyond;
    };
    const std::vector<std::pair<double, double>> flat1000 = {{-1e6, 1000}, {1e6, 1000}};
    const std::vector<std::pair<double, double>> everywhere = {{-1e12, -3.3e9}, {1e12, -3.3e9}};
    const Case cases[] = {
        // Each half row runs 8.25e8 past the plate: 4e5 steps, 4e7 in all.
        {"graded, y sizes -3.3e9", 0, flat1000, {{-1e6, -3.3e9}, {1e6, -3.3e9}}, true},
        {"graded, x sizes -3.3e9 everywhere", 0, everywhere, flat1000, true},
        {"elliptical, x sizes -3.3e9 everywhere", 1, everywhere, flat1000, true},
        {"elliptical, y sizes -3.3e9 everywhere", 1, flat1000, everywhere, true},
        // Rows above the middle run further the higher they lie: about 1.3 million steps.
        {"graded, y sizes falling to -3.3e8 above the middle", 0, flat1000,
         {{-1e6, 1000}, {0, 1000}, {40000, -3.3e8}, {1e6, -3.3e8}}, false},
        // Past the plate the x sizes are 1000 again, which ends each half row there.
        {"graded, x sizes -3.3e9 within the plate", 0, {{-50000, -3.3e9}, {50000, -3.3e9}}, flat1000, false},
        {"elliptical, x sizes -3.3e9 within 1e6", 1, {{-1e6, -3.3e9}, {1e6, -3.3e9}}, flat1000, false},
        {"graded, y sizes -3000", 0, flat1000, {{-1e6, -3000}, {1e6, -3000}}, false},
        {"elliptical, x sizes -3000", 1, {{-1e6, -3000}, {1e6, -3000}}, flat1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ring outline = Square(-50000, -50000, 50000, 50000);
        auto walked = Plate({outline}, c.mode);
        // Two specks far beyond the plate keep the whole walk from skipping anything.
        auto whole = Plate({outline, Square(-1e7, -1e7, -1e7 + 10, -1e7 + 10), Square(1e7 - 10, 1e7 - 10, 1e7, 1e7)}, c.mode);
        double seconds = 0;
        for (GLightGuide* g : {walked.get(), whole.get()}) {
            LightGuideParams p;
            g->GetParams(p);
            SetCurve(p, GLightGuide::CurveSizeX, c.sizeX);
            SetCurve(p, GLightGuide::CurveSizeY, c.sizeY);
            SetCurve(p, GLightGuide::CurveIntervalX, {{-1e12, 2000}, {1e12, 2000}});
            SetCurve(p, GLightGuide::CurveIntervalY, {{-1e12, 2000}, {1e12, 2000}});
            g->SetParams(p);
            g->width = g->height = 100000;
            const auto start = std::chrono::steady_clock::now();
            GGroup t;
            g->Explode(&t, nullptr, ExplodeMode::Lines);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_TRUE(g->DotLine());
            if (c.beyond) break;
        }
        if (c.beyond) {
            EXPECT_EQ(walked->DotLine()->GetPointCount(), 0u);
            EXPECT_EQ(walked->WorkSteps(), 0u);
            EXPECT_LT(seconds, 0.1);
            continue;
        }
        ExpectSameDots(walked->DotLine(), whole->DotLine());
        EXPECT_GT(walked->WorkSteps(), 0u);
        EXPECT_LE(walked->WorkSteps(), whole->WorkSteps());
    }
}

// Hatch lines that, each testing every edge, need more steps than the work limit end
// before the first line: an empty row line (or empty lines of both sets when only the
// columns run over); the same outline with wider spacings is hatched.
TEST(LightGuide, HatchLinesBeyondTheLimitEndBeforeTheFirstStep)
{
    const struct {
        const char* name;
        double radius, spacing;   // 0 keeps the default spacings
        uint32_t rows, columns;
        size_t lines;
        bool beyond;
    } cases[] = {
        {"rows", 1e9, 0, 1, 0, 1, true},
        {"rows and columns", 1e9, 0, 1, 1, 1, true},
        {"columns", 1e9, 0, 0, 1, 1, true},
        {"rows and columns, 1e7 apart", 1e9, 1e7, 1, 1, 2, false},
        {"rows, small", 1e6, 0, 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Plate({Ellipse(c.radius, c.radius, 4000)}, 2);
        if (c.spacing != 0) {
            LightGuideParams p;
            g->GetParams(p);
            for (int i = 0; i < 7; ++i) SetCurve(p, i, {{-1e10, c.spacing}, {1e10, c.spacing}});
            g->SetParams(p);
        }
        g->center = GPoint(0, 0);
        g->row_mismatch = c.rows;
        g->column_mismatch = c.columns;
        GGroup t;
        g->Explode(&t, nullptr, ExplodeMode::Lines);
        const std::vector<GLine*> lines = Lines(t);
        ASSERT_EQ(lines.size(), c.lines);
        ExpectWorkLimitKept(lines, g->WorkSteps(), c.beyond);
    }
}

// A set of hatch lines holds at most the point limit, as the dot fields do: a comb of
// 1,000 teeth edges crossed by 20,100 lines (20,100,000 crossings, well within the edge
// tests allowed) ends empty instead of growing past it, at once: its lines' points are
// counted from their positions before the first is laid (it walked 20,000 lines of
// 1,003 edge tests before).
TEST(LightGuide, HatchLinesHoldAtMostThePointLimit)
{
    const Ring comb = Comb(20100 * 500);
    auto g = Plate({comb}, 2);
    LightGuideParams p;
    g->GetParams(p);
    SetCurve(p, GLightGuide::CurveIntervalY, {{-1e10, 500}, {1e10, 500}});
    g->SetParams(p);
    g->center = GPoint(0, 0);
    g->row_mismatch = 1;
    g->column_mismatch = 0;
    GGroup t;
    const auto started = std::chrono::steady_clock::now();
    g->Explode(&t, nullptr, ExplodeMode::Lines);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::vector<GLine*> lines = Lines(t);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetPointCount(), 0u);
    // Counted up to the line past the limit: 20,001 positions, no line laid.
    EXPECT_GE(g->WorkSteps(), 20001u);
    EXPECT_LE(g->WorkSteps(), 20001u * (1 + 2));
    EXPECT_LT(seconds, 0.1);
}

TEST(LightGuide, DegenerateCurvesEndAtOnce)
{
    const double values[] = {0.0, -5.0, 1e-300, kNan, kInf, -kInf};
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        for (double v : values) {
            auto g = Plate({Square(-50000, -50000, 50000, 50000)}, mode);
            LightGuideParams p;
            g->GetParams(p);
            for (int i = 0; i < 7; ++i) SetCurve(p, i, {{-1e6, v}, {1e6, v}});
            g->SetParams(p);
            g->column_mismatch = 1;
            GGroup t;
            g->Explode(&t, nullptr, ExplodeMode::Lines);
            if (g->DotLine()) {
                EXPECT_LE(g->DotLine()->GetPointCount(), 20000000u) << mode << " " << v;
            }
        }
        for (double v : values) {
            auto g = Plate({Square(-50000, -50000, 50000, 50000)}, mode);
            g->width = v;
            g->height = v;
            g->radius = v;
            GGroup t;
            g->Explode(&t, nullptr, ExplodeMode::Lines);
        }
    }
    // A record with NaN in every value reads unchanged and builds to nothing.
    auto g = Plate({Square(0, 0, 10, 10)}, 3);
    std::vector<uint8_t> r = Record(*g);
    for (uint32_t off = 2464; off < 2592; off += 8)
        if (off != 2512 && off != 2520 && off != 2528 && off != 2536 && off != 2544 && off != 2552)
            std::memcpy(&r[off], &kNan, 8);
    std::unique_ptr<GLightGuide> back;
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        back->work_mode = mode;
        GGroup t;
        back->Explode(&t, nullptr, ExplodeMode::Lines);
    }
}

TEST(LightGuide, DotsLieInsideTheOutline)
{
    if (!HaveShapely()) GTEST_SKIP() << "shapely missing";
    const std::vector<std::vector<Ring>> shapes = {
        {Square(-30000, -30000, 30000, 30000), Square(-10000, -10000, 10000, 10000)},
        {Star(0, 0, 45000, 18000, 5)},
        {Ellipse(48000, 30000, 10000)}};
    int k = 0;
    for (const auto& rings : shapes) {
        auto g = Plate(rings);
        g->column_mismatch = 1;
        g->Explode(nullptr, nullptr, ExplodeMode::Generate);
        std::string out;
        EXPECT_EQ(CheckDotsWithShapely(rings, Points(g->DotLine()), 2000.0 * 2000.0, 2000.0,
                                       "lg" + std::to_string(k++), out),
                  0)
            << out;
    }
}

TEST(LightGuide, PreviewDrawsDotsAndHeadCopies)
{
    GDomain d;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    layer->SetLaserWay(1 | 4);
    d.AddLayer(layer);
    d.SetMultiHeadPreview(1);
    d.SetHeadSpacing(0);   // the copies land on the view too
    d.SetHeadOffset(0);
    auto g = Plate({Square(0, 0, 10000, 10000)});
    g->width = g->height = 10000;
    g->SetDomain(&d);
    drawfilter::platform::RecordingDrawContext dc(200, 200);
    g->DrawPreview(10, &dc, 0, 0, 200, 200);
    const size_t drawn = dc.callsOf(drawfilter::platform::DrawOp::Ellipse).size() +
                         dc.callsOf(drawfilter::platform::DrawOp::SetPixel).size();
    ASSERT_GT(g->DotLine()->GetPointCount(), 0u);
    EXPECT_EQ(drawn, 3 * g->DotLine()->GetPointCount());
}

// A small outline on a large plate: rows that miss the outline and positions past its
// sides are not walked, and the dots laid are those of the whole walk. The whole walk is
// forced by two specks beyond the plate's corners, which widen the outline's extent over
// the whole plate and take no dot.
TEST(LightGuide, WalksOnlyWhereTheOutlineIs)
{
    struct Case {
        const char* name;
        uint32_t mode;
        Ring outline;
        uint32_t rows, columns;
        GPoint centre;
    };
    Ring offCentre = Ellipse(20000, 12000, 48);
    for (GPoint& q : offCentre) q = GPoint(q.x + 40000, q.y - 30000);
    const Case cases[] = {
        {"graded, a square in the middle", 0, Square(-15000, -15000, 15000, 15000), 0, 0, GPoint(0, 0)},
        {"graded, staggered, off the middle", 0, offCentre, 1, 1, GPoint(0, 0)},
        {"elliptical, staggered, off the middle", 1, offCentre, 1, 1, GPoint(0, 0)},
        {"graded, a star, the plate moved", 0, Star(30000, 20000, 25000, 9000, 5), 1, 0, GPoint(7000, 5000)},
        {"elliptical, a star, the plate moved", 1, Star(30000, 20000, 25000, 9000, 5), 0, 1, GPoint(-3000, 9000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ring speckLow = Square(-300000, -300000, -299990, -299990);
        const Ring speckHigh = Square(299990, 299990, 300000, 300000);
        auto walked = Plate({c.outline}, c.mode);
        auto whole = Plate({c.outline, speckLow, speckHigh}, c.mode);
        for (GLightGuide* g : {walked.get(), whole.get()}) {
            g->width = g->height = 200000;
            g->row_mismatch = c.rows;
            g->column_mismatch = c.columns;
            g->center = c.centre;
            GGroup t;
            g->Explode(&t, nullptr, ExplodeMode::Lines);
            ASSERT_TRUE(g->DotLine());
        }
        ExpectSameDots(walked->DotLine(), whole->DotLine());
        EXPECT_LT(walked->WorkSteps() * 2, whole->WorkSteps());
    }

    // An outline of 1,000 on a plate of 8,000,000: the whole walk was 16,004,002 steps
    // (seconds in the fuzzing build) and laid nothing.
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        auto g = Plate({Square(-500, -500, 500, 500)}, mode);
        g->width = g->height = 8e6;
        const auto start = std::chrono::steady_clock::now();
        GGroup t;
        g->Explode(&t, nullptr, ExplodeMode::Lines);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(g->DotLine());
        EXPECT_EQ(g->DotLine()->GetPointCount(), 0u);
        EXPECT_LE(g->WorkSteps(), 20000u);
        EXPECT_LT(seconds, 0.1);
    }
}

} // namespace

