#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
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
#include "filter/raster/GLattice.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using namespace dottest;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::unique_ptr<GLattice> Lattice(const std::vector<Ring>& rings, uint32_t mode = 0)
{
    auto l = std::make_unique<GLattice>();
    l->SetLayerId(0);   // a group takes no member of layer above 255
    for (const Ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) l->AddEdge(LineSeg(r[i], r[(i + 1) % r.size()]));
    l->work_mode = mode;
    return l;
}

std::vector<GPoint> Output(GLattice& l, ExplodeMode mask = ExplodeMode::Machine)
{
    GGroup t;
    l.Explode(&t, nullptr, mask);
    std::vector<GPoint> all;
    for (GLine* line : Lines(t))
        for (const GPoint& p : Points(line)) all.push_back(p);
    return all;
}

TEST(Lattice, RecordsRoundTripAndReadOutside)
{
    GLattice empty;
    const std::vector<uint8_t> r0 = Record(empty);
    ASSERT_EQ(r0.size(), 2688u);
    std::unique_ptr<GLattice> back;
    ASSERT_EQ(ReadBack(r0, back), FlatCreate::Created);
    EXPECT_EQ(back->Edges().GetCount(), 0u);
    EXPECT_EQ(Record(*back), r0);
    GBox box;
    back->GetBoundRect(box);
    EXPECT_TRUE(back->IsBoxValid());

    GLattice l;
    l.AddEdge(LineSeg(GPoint(0, 0, 1, 11), GPoint(10, 0, 2, 12)));
    l.AddEdge(LineSeg(GPoint(10, 0), GPoint(5, 8)));
    LineSeg third(GPoint(5, 8), GPoint(0, 0));
    third.tag = 77;
    l.AddEdge(third);
    l.edge = 6;
    l.center = GPoint(1.5, 2.5, 3.5, 42);
    const std::vector<uint8_t> r = Record(l);
    ASSERT_EQ(r.size(), 2904u);
    uint32_t tag;
    std::memcpy(&tag, &r[2688 + 72 * 2 + 64], 4);
    EXPECT_EQ(tag, 77u);
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    EXPECT_EQ(Record(*back), r);

    const std::string path = rastertest::TempPath("lattice.rec");
    ASSERT_TRUE(rastertest::WriteFile(path, r));
    std::string out;
    ASSERT_EQ(rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR +
                                  "/tests/filter_raster/lattice_record.py " + path,
                              &out),
              0);
    std::istringstream in(out);
    std::string fields, e0, e1, e2;
    std::getline(in, fields);
    std::getline(in, e0);
    std::getline(in, e1);
    std::getline(in, e2);
    EXPECT_EQ(fields, "2 0 1 1016.0 100.0 100.0 0.0 0.0 1000.0 100.0 1000.0 100.0 1000.0 100.0 1000.0 100.0 0.0 0.0 "
                      "1 0 0 1.5 2.5 3.5 42 0.0 0.0 6 200.0 0.0 200.0 0.0 2000.0 0.0 3");
    EXPECT_EQ(e0, "0.0 0.0 1.0 11 10.0 0.0 2.0 12 0");
    EXPECT_EQ(e2, "5.0 8.0 0.0 10000 0.0 0.0 0.0 10000 77");
}

TEST(Lattice, RecordsOutOfRangeShortOrOverCounted)
{
    GLattice l;
    for (int i = 0; i < 3; ++i) l.AddEdge(LineSeg(GPoint(i, 0), GPoint(i + 1, 1)));
    std::vector<uint8_t> r = Record(l);
    std::unique_ptr<GLattice> back;
    EXPECT_EQ(ReadBack(r, back, 2687), FlatCreate::Refused);
    // A count beyond the size reads the edges that fit.
    uint32_t big = 0xFFFFFFFFu;
    std::memcpy(&r[2680], &big, 4);
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    EXPECT_EQ(back->Edges().GetCount(), 3u);
    // Values outside their meaning are read unchanged.
    r = Record(l);
    const uint32_t seven = 7, two = 2;
    std::memcpy(&r[2432], &seven, 4);
    std::memcpy(&r[2624], &two, 4);
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    EXPECT_EQ(back->sweep_dir, 7u);
    EXPECT_EQ(back->edge, 2u);
    back->SetLayerId(0);
    back->work_mode = 1;
    EXPECT_TRUE(Output(*back).empty());   // sweep_dir 7 lays no scan lines
    ASSERT_EQ(ReadBack(r, back), FlatCreate::Created);
    back->SetLayerId(0);
    back->work_mode = 3;
    back->radius = 1e6;
    back->Explode(nullptr, nullptr, ExplodeMode::Generate);
    EXPECT_EQ(back->SpeckLine(), nullptr);   // edge 2: no rings, no speck line
    EXPECT_TRUE(Output(*back).empty());
}

TEST(Lattice, ObjectOperations)
{
    auto l = Lattice({Square(0, 0, 10000, 10000)});
    l->Explode(nullptr, nullptr, ExplodeMode::Lines);
    ASSERT_TRUE(l->IsLatticeBuilt());
    const std::vector<uint8_t> before = Record(*l);
    GLine* speck = l->SpeckLine();
    GGroup* group = l->LatticeGroup();
    l->Rotate(GPoint(0, 0), 1.0);
    l->Shear(GPoint(0, 0), 0.5, 0.5);
    l->Mirror(GPoint(0, 0), GPoint(1, 1));
    l->Scale(GPoint(0, 0), 2, 2);
    EXPECT_EQ(Record(*l), before);
    EXPECT_EQ(l->SpeckLine(), speck);
    EXPECT_EQ(l->LatticeGroup(), group);

    // Moving moves the caches along; a locked lattice does not move; the movable flag is not asked.
    const GPoint firstSpeck = **speck->GetHeadPosition();
    l->Move(10, 20, 0);
    EXPECT_EQ((**l->SpeckLine()->GetHeadPosition()).x, firstSpeck.x + 10);
    EXPECT_EQ(l->LatticeGroup(), group);
    GPoint mark;
    l->GetMarkPoint(mark);
    EXPECT_EQ(mark.x, 10);
    EXPECT_EQ(mark.y, 20);
    l->SetLock(1);
    l->Move(10, 20, 0);
    l->GetMarkPoint(mark);
    EXPECT_EQ(mark.x, 10);
    l->SetLock(0);

    // A corner change drops the output group, not the specks; new parameters drop both.
    l->SetStartNear(GPoint(10 + 5000, 20 - 1));   // nearer (least x, least y) than the others? no: a tie keeps 0
    EXPECT_EQ(l->start_corner, 0u);
    EXPECT_FALSE(l->IsLatticeBuilt());
    EXPECT_EQ(l->SpeckLine(), speck);
    LatticeParams p;
    l->GetParams(p);
    l->SetParams(p);
    EXPECT_EQ(l->SpeckLine(), nullptr);

    EXPECT_FALSE(l->Contains(GPoint(10, 5000)));
    EXPECT_TRUE(l->Contains(GPoint(11, 5000)));
    GPoint s(7, 7), e(7, 7);
    l->SetEnablePathOpt(0);
    l->start_corner = 5;
    l->GetEndPoints(0, GPoint(0, 0), s, e);
    EXPECT_EQ(s.x, 7);
    l->start_corner = 3;
    l->GetEndPoints(0, GPoint(0, 0), s, e);
    EXPECT_EQ(s.x, 10010);
    EXPECT_EQ(s.y, 20);
    std::unique_ptr<GGraph> clone(l->Clone());
    EXPECT_EQ(clone->EnablePathOpt(), 1u);

    double tol = 0;
    uint32_t flags = 4;
    EXPECT_EQ(l->HitTest(GPoint(5000, 5000), tol, flags, nullptr), 0);
    EXPECT_EQ(flags, 0u);
    flags = 1;
    EXPECT_EQ(l->HitTest(GPoint(10, 5000), tol, flags, nullptr), 0);   // on a crossing: outside
    flags = 1;
    EXPECT_EQ(l->HitTest(GPoint(5000, 5000), tol, flags, nullptr), 1);
    EXPECT_EQ(flags, 1u);
}

TEST(Lattice, SetColorRecoloursOnlyTheFirstLine)
{
    auto l = Lattice({Square(0, 0, 10000, 10000)}, 2);
    l->column_mismatch = 1;
    l->Explode(nullptr, nullptr, ExplodeMode::Generate);
    ASSERT_EQ(l->LatticeGroup()->MemberCount(), 2u);
    l->SetColor(0x123456);
    const std::vector<GLine*> lines = Lines(*l->LatticeGroup());
    EXPECT_EQ(lines[0]->Color(), 0x123456u);
    EXPECT_EQ(lines[1]->Color(), 0u);
}

// The square (0, 0)-(10000, 10000) with the defaults.
TEST(Lattice, SpeckRowsColumnsAndStagger)
{
    auto l = Lattice({Square(0, 0, 10000, 10000)});
    l->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const std::vector<GPoint> specks = Points(l->SpeckLine());
    const std::vector<double> rows = {4500, 3400, 2200, 900, 5500, 6600, 7800, 9100};
    const std::map<double, double> shift = {{4500, 500}, {3400, 550}, {2200, 600}, {900, 650},
                                            {5500, 500}, {6600, 550}, {7800, 600}, {9100, 650}};
    const std::set<double> staggered = {5500, 7800, 3400, 900};
    std::vector<double> seenRows;
    size_t n = 0;
    for (const GPoint& p : specks) {
        if (seenRows.empty() || seenRows.back() != p.y) seenRows.push_back(p.y);
        EXPECT_EQ(p.z, 100.0);
        EXPECT_EQ(p.strength, 1000000u);
        if (staggered.count(p.y)) {
            bool found = false;
            for (auto& c : shift)
                if (p.x == c.first + c.second) found = true;
            EXPECT_TRUE(found) << p.x << " " << p.y;
        } else {
            EXPECT_TRUE(shift.count(p.x)) << p.x << " " << p.y;
        }
        ++n;
    }
    EXPECT_EQ(seenRows, rows);
    EXPECT_EQ(n, 8u * 8u);
    EXPECT_EQ(specks[0].x, 4500.0);   // rows below first, each row left walk first
    EXPECT_EQ(specks[0].y, 4500.0);

    auto g = Lattice({Square(0, 0, 10000, 10000)});
    g->speck_width_grads = 10;
    g->drow_interval_grads = 0;
    g->row_mismatch = 0;
    g->Explode(nullptr, nullptr, ExplodeMode::Generate);
    std::map<double, std::map<double, double>> width;   // row y -> x -> width
    for (const GPoint& p : Points(g->SpeckLine())) width[p.y][p.x] = p.z;
    for (double y : {4500.0, 3500.0, 2500.0, 1500.0, 500.0}) {
        ASSERT_TRUE(width.count(y)) << y;
        EXPECT_EQ(width[y][4500], 100.0);
        EXPECT_EQ(width[y][5500], 100.0);
        EXPECT_EQ(width[y][3400], 110.0);
        EXPECT_EQ(width[y][900], 130.0);
    }
    EXPECT_EQ(width[5500][4500], 100.0);
    EXPECT_EQ(width[6600][4500], 110.0);
    EXPECT_EQ(width[7800][5500], 120.0);
    EXPECT_EQ(width[9100][4500], 130.0);

    auto none = Lattice({});
    EXPECT_TRUE(Output(*none).empty());
    EXPECT_EQ(none->SpeckLine()->GetPointCount(), 0u);
}

TEST(Lattice, GradedStrokeStrengthsAndOrder)
{
    auto l = Lattice({Square(2000, 0, 8000, 10000)});
    l->row_mismatch = 0;
    l->speck_width_grads = 50;
    l->drow_interval_grads = l->urow_interval_grads = 0;
    std::set<uint32_t> strengths;
    for (const GPoint& p : Output(*l))
        if (p.strength) strengths.insert(p.strength);
    EXPECT_EQ(strengths, (std::set<uint32_t>{1, 5000, 9999}));

    auto same = Lattice({Square(0, 0, 10000, 10000)});
    same->start_corner = 2;
    const std::vector<GPoint> out = Output(*same);
    ASSERT_GE(out.size(), 4u);
    for (size_t i = 1; i < out.size(); i += 2) EXPECT_EQ(out[i].strength, 10000u);
    // Start corner 2: the first row is the highest and runs towards smaller x.
    EXPECT_EQ(out[0].y, 9100.0);
    EXPECT_GT(out[0].x, out[1].x);
    EXPECT_LT(out[2].x, out[0].x);
    EXPECT_EQ(out[1].x - out[0].x, -100.0);
}

TEST(Lattice, ScanLineHatchThroughSpecks)
{
    auto l = Lattice({Square(0, 0, 2000, 2000)}, 1);
    l->row_mismatch = 0;
    l->start_corner = 0;
    const std::vector<GPoint> out = Output(*l);
    // Specks of 100 x 100 at (500 | 1500, 500 | 1500); lines 25 apart from y = 25:
    // three lines strictly inside each speck, two specks per line.
    ASSERT_EQ(out.size(), 6u * 2u * 2u);
    std::map<double, std::vector<double>> lengths;
    for (size_t i = 0; i < out.size(); i += 2) lengths[out[i].y].push_back(out[i + 1].x - out[i].x);
    EXPECT_EQ(lengths.size(), 6u);
    ASSERT_TRUE(lengths.count(500.0));
    EXPECT_NEAR(std::fabs(lengths[500.0][0]), 100.0, 1e-9);
    EXPECT_NEAR(std::fabs(lengths[475.0][0]), 2 * std::sqrt(50.0 * 50 - 25 * 25), 1e-9);
    EXPECT_GT(lengths[475.0][0], 0);   // first line ascending
    EXPECT_LT(lengths[500.0][0], 0);   // the next one back
    EXPECT_GT(lengths[525.0][0], 0);
    EXPECT_FALSE(lengths.count(450.0));
}

TEST(Lattice, RingsOfDashes)
{
    auto l = Lattice({Square(-1, -1, 1, 1)}, 3);
    l->radius = 5000;
    l->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const std::vector<GPoint> d = Points(l->SpeckLine());
    ASSERT_EQ(d.size(), 31u + 62u);
    EXPECT_NEAR(std::atan2(d[0].y, d[0].x), kPi / 18, 1e-12);
    EXPECT_NEAR(std::atan2(d[31].y, d[31].x), 2 * kPi / 18 + kPi / 62, 1e-12);
    EXPECT_NEAR(std::hypot(d[31].x, d[31].y), 4000, 1e-9);
    EXPECT_EQ(d[0].strength, 100000u);
    const std::vector<GPoint> strokes = Output(*l);
    ASSERT_EQ(strokes.size(), 2 * d.size());
    EXPECT_NEAR(std::hypot(strokes[1].x - strokes[0].x, strokes[1].y - strokes[0].y), 200.0, 1e-9);

    auto sq = Lattice({Square(-1, -1, 1, 1)}, 3);
    sq->edge = 4;
    sq->radius = 5000;
    sq->Explode(nullptr, nullptr, ExplodeMode::Generate);
    const std::vector<GPoint> s = Points(sq->SpeckLine());
    const double side = 2000 * std::sqrt(2.0);
    const size_t q = size_t(side / 400 + 0.5);
    ASSERT_EQ(s.size(), 4 * q + 4 * size_t(2 * side / 400 + 0.5));
    // First side of the first ring: from (2000, 0) towards (0, 2000), at 3/4, 7/4, ... of the step.
    EXPECT_NEAR(s[0].x, 2000 - 2000.0 * 3 / (4 * q), 1e-9);
    EXPECT_NEAR(s[0].y, 2000.0 * 3 / (4 * q), 1e-9);
    const GPoint& odd = s[4 * q];
    const size_t q2 = size_t(2 * side / 400 + 0.5);
    EXPECT_NEAR(odd.x, 4000 - 4000.0 * 1 / (4 * q2), 1e-9);

    auto small = Lattice({Square(-1, -1, 1, 1)}, 3);
    small->radius = 5000;
    small->speck_base = 9;
    small->Explode(nullptr, nullptr, ExplodeMode::Generate);
    EXPECT_EQ(small->SpeckLine()->GetPointCount(), 0u);
}

TEST(Lattice, MasksPreviewAndHeads)
{
    auto l = Lattice({Square(0, 0, 10000, 10000)});
    GGroup t;
    l->Explode(&t, nullptr, ExplodeMode::Grey);
    EXPECT_EQ(t.MemberCount(), 0u);
    l->Explode(&t, nullptr, ExplodeMode::Flatten);
    EXPECT_EQ(t.MemberCount(), 1u);
    EXPECT_EQ(l->GetGeometry(), nullptr);   // mask 1 makes no group in mode 0

    GDomain d;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    layer->SetLaserWay(1 | 4);
    d.AddLayer(layer);
    d.SetMultiHeadPreview(1);
    d.SetHeadSpacing(0);   // the copies land on the view too
    d.SetHeadOffset(0);
    l->SetDomain(&d);
    drawfilter::platform::RecordingDrawContext dc(200, 200);
    l->DrawPreview(20, &dc, 0, 0, 200, 200);
    const size_t drawn = dc.callsOf(drawfilter::platform::DrawOp::Ellipse).size() +
                         dc.callsOf(drawfilter::platform::DrawOp::SetPixel).size();
    EXPECT_EQ(drawn, 3 * l->SpeckLine()->GetPointCount());
}

// Graded hatch: rows 900 ... 8800 across the square.
TEST(Lattice, GradedHatchRows)
{
    auto l = Lattice({Square(0, 0, 10000, 10000)}, 2);
    l->start_corner = 0;
    GGroup t;
    l->Explode(&t, nullptr, ExplodeMode::Lines);
    ASSERT_EQ(t.MemberCount(), 1u);
    const std::vector<GPoint> rows = Points(Lines(t)[0]);
    const double ys[] = {900, 2200, 3400, 4500, 5500, 6500, 7600, 8800};
    ASSERT_EQ(rows.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[2 * i].y, ys[i]);
        EXPECT_EQ(rows[2 * i].strength, 0u);
        EXPECT_EQ(rows[2 * i + 1].strength, 10000u);
        EXPECT_EQ(rows[2 * i].x, (i % 2) ? 10000.0 : 0.0);
        EXPECT_EQ(rows[2 * i + 1].x, (i % 2) ? 0.0 : 10000.0);
    }

    // Both sets: columns from corner 1 (nearest (0, 8800)), moves and strokes
    // alternating over both lines.
    auto b = Lattice({Square(0, 0, 10000, 10000)}, 2);
    b->column_mismatch = 1;
    b->start_corner = 0;
    GGroup u;
    b->Explode(&u, nullptr, ExplodeMode::Lines);
    ASSERT_EQ(u.MemberCount(), 2u);
    const std::vector<GPoint> cols = Points(Lines(u)[1]);
    ASSERT_EQ(cols.size(), 16u);
    EXPECT_EQ(cols[0].x, 900.0);
    EXPECT_EQ(cols[0].y, 10000.0);   // corner 1: from the top down
    EXPECT_EQ(cols[0].strength, 0u);
    EXPECT_EQ(Lines(u)[1]->GetWorkMethod(), 3u);

    // Start corner 1: the row hatch starts at the top; the d values apply above the centre line.
    auto c = Lattice({Square(0, 0, 10000, 10000)}, 2);
    c->start_corner = 1;
    c->drow_interval_grads = 0;
    const std::vector<GPoint> top = Output(*c, ExplodeMode::Lines);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top[0].y, 9500.0);   // rows 1000 apart on the side the hatch starts
    EXPECT_EQ(top[2].y, 8500.0);

    auto none = Lattice({Square(0, 0, 10000, 10000)}, 2);
    none->row_mismatch = 0;
    GGroup w;
    none->Explode(&w, nullptr, ExplodeMode::Lines);
    EXPECT_TRUE(none->IsLatticeBuilt());
    EXPECT_EQ(none->LatticeGroup()->MemberCount(), 0u);
    EXPECT_EQ(w.MemberCount(), 0u);
}

// A hatch line through a vertex where the outline passes on takes one crossing,
// so that the moves and strokes stay paired: every stroke stays inside.
TEST(Lattice, GradedHatchThroughVertices)
{
    if (!HaveShapely()) GTEST_SKIP() << "shapely missing";
    // Vertices on the rows 2200 and 4500 of the default walk; at (9000, 4500) the
    // outline passes on, and the row there has an odd count by the strict rule.
    const Ring r = {GPoint(0, 0), GPoint(10000, 0), GPoint(10000, 10000), GPoint(7000, 10000), GPoint(9000, 4500),
                    GPoint(7000, 2200), GPoint(3000, 2200), GPoint(1000, 4000), GPoint(3000, 10000), GPoint(0, 10000)};
    auto l = Lattice({r}, 2);
    l->column_mismatch = 1;
    GGroup t;
    l->Explode(&t, nullptr, ExplodeMode::Lines);
    int k = 0;
    for (GLine* line : Lines(t)) {
        std::string out;
        EXPECT_EQ(CheckStrokesWithShapely({r}, Points(line), "vertex" + std::to_string(k++), out), 0) << out;
    }
}

TEST(Lattice, SpecksAndHatchesAgreeWithShapely)
{
    if (!HaveShapely()) GTEST_SKIP() << "shapely missing";
    std::vector<std::vector<Ring>> shapes = {{Square(0, 0, 30000, 30000), Square(10000, 10000, 20000, 20000)},
                                             {Star(0, 0, 30000, 12000, 5)},
                                             {Ellipse(30000, 12000, 10000)}};
    std::mt19937 rng(5);
    for (int k = 0; k < 4; ++k) {
        Ring r;
        const int n = 5 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * kPi / n, rad = 5000 + double(rng() % 20000);
            r.emplace_back(rad * std::cos(a), rad * std::sin(a));
        }
        shapes.push_back({r});
    }
    int k = 0;
    for (const auto& rings : shapes) {
        auto l = Lattice(rings);
        l->urow_interval_grads = l->drow_interval_grads = l->lcolumn_interval_grads = l->rcolumn_interval_grads = 0;
        l->column_mismatch = k % 2;
        l->Explode(nullptr, nullptr, ExplodeMode::Generate);
        std::string out;
        EXPECT_EQ(CheckDotsWithShapely(rings, Points(l->SpeckLine()), 1000.0 * 1000.0, 1000.0,
                                       "specks" + std::to_string(k), out),
                  0)
            << out;
        auto h = Lattice(rings, 2);
        h->column_mismatch = 1;
        h->start_corner = uint32_t(k % 4);
        GGroup t;
        h->Explode(&t, nullptr, ExplodeMode::Lines);
        for (GLine* line : Lines(t)) {
            EXPECT_EQ(CheckStrokesWithShapely(rings, Points(line), "hatch" + std::to_string(k), out), 0) << out;
        }
        ++k;
    }
}

// Zero, negative, tiny, NaN and infinite distances, gradients, pitches and edge
// counts: every build ends at once with nothing or a bounded field.
// Ring fields that need more steps or specks than the work limit end before the
// first ring; the same rings out to a small radius are laid.
TEST(Lattice, RingsBeyondTheLimitEndBeforeTheFirstStep)
{
    const struct { double radius; uint32_t edge; bool beyond; } cases[] = {
        {kInf, 1, true}, {1e7, 1, true}, {1e12, 6, true}, {1e5, 1, false}, {1e5, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " edge " + std::to_string(c.edge));
        auto l = Lattice({Square(0, 0, 1, 1)}, 3);
        l->radius = c.radius;
        l->edge = c.edge;
        const size_t specks = Output(*l, ExplodeMode::Lines).size();
        if (c.beyond) {
            EXPECT_EQ(specks, 0u);
            EXPECT_EQ(l->WorkSteps(), 0u);
        } else {
            EXPECT_GT(specks, 0u);
            EXPECT_GT(l->WorkSteps(), 0u);
        }
    }
}

// Rings whose spacing, speck or blank grade ring by ring, and polygons whose sides
// hold more specks than the limit, end before the first ring when the limit cannot
// be kept; gradings that stop the rings early, or a small radius, lay them.
TEST(Lattice, GradedRingsBeyondTheLimitEndBeforeTheFirstStep)
{
    const struct {
        const char* name;
        double radius;
        uint32_t edge;
        double intervalGrads, speckGrads, blankGrads;
        bool beyond;
    } cases[] = {
        {"circles, spacing growing slowly", 1e9, 1, 1e-3, 0, 0, true},
        {"circles, specks growing", 1e8, 1, 0, 1, 0, true},
        {"circles, blanks growing, spacing shrinking slowly", 1e12, 1, -1e-5, 0, 0.5, true},
        {"hexagons", 1e9, 6, 0, 0, 0, true},
        {"hexagons, spacing growing", 1e9, 6, 10, 0, 0, true},
        {"triangles, blanks growing", 1e9, 3, 0, 0, 1, true},
        {"circles, specks shrinking below 10", 1e9, 1, 0, -1, 0, false},
        {"circles, spacing shrinking to nothing", 1e9, 1, -10, 0, 0, false},
        {"circles, everything growing, small radius", 1e5, 1, 10, 1, 1, false},
        {"hexagons, blanks shrinking below 10", 1e9, 6, 0, 0, -5, false},
        {"hexagons, spacing growing, small radius", 1e5, 6, 10, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = Lattice({Square(0, 0, 1, 1)}, 3);
        l->radius = c.radius;
        l->edge = c.edge;
        l->interval_grads = c.intervalGrads;
        l->speck_grads = c.speckGrads;
        l->blank_grads = c.blankGrads;
        const size_t specks = Output(*l, ExplodeMode::Lines).size();
        if (c.beyond) {
            EXPECT_EQ(specks, 0u);
            EXPECT_EQ(l->WorkSteps(), 0u);
        } else {
            EXPECT_GT(specks, 0u);
            EXPECT_GT(l->WorkSteps(), 0u);
        }
    }
}

// Graded hatches whose lines, each testing every edge, need more steps than the work
// limit end before the first line with their lines empty; the same outline with
// wider distances is hatched.
TEST(Lattice, GradedHatchesBeyondTheLimitEndBeforeTheFirstStep)
{
    const struct {
        const char* name;
        double radius, base, grads;
        uint32_t columns;
        bool beyond;
    } cases[] = {
        {"rows 1000 apart", 1e9, 1000, 0, 0, true},
        {"rows and columns 1000 apart", 1e9, 1000, 0, 1, true},
        {"rows from 1 apart, growing slowly", 1e9, 1, 1e-3, 0, true},
        {"rows 1e8 apart", 1e9, 1e8, 0, 1, false},
        {"rows from 1e6 apart, growing fast", 1e9, 1e6, 1e6, 0, false},
        {"rows from 1000 apart, shrinking slowly", 1e9, 1000, -1e-6, 0, true},
        {"rows and columns from 2000 apart, shrinking", 1e9, 2000, -1e-3, 1, true},
        {"rows from 1e6 apart, shrinking to nothing", 1e9, 1e6, -1e3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = Lattice({Ellipse(c.radius, c.radius, 4000)}, 2);
        l->urow_interval_base = l->drow_interval_base = l->lcolumn_interval_base = l->rcolumn_interval_base = c.base;
        l->urow_interval_grads = l->drow_interval_grads = l->lcolumn_interval_grads = l->rcolumn_interval_grads =
            c.grads;
        l->column_mismatch = c.columns;
        GGroup t;
        l->Explode(&t, nullptr, ExplodeMode::Lines);
        const std::vector<GLine*> lines = Lines(t);
        ASSERT_EQ(lines.size(), 1u + c.columns);
        ExpectWorkLimitKept(lines, l->WorkSteps(), c.beyond);
    }
}

// A graded hatch whose lines would lay more points than the limit (a comb of 1,000
// teeth edges crossed by about 20,100 lines: 20,100,000 crossings, well within the edge
// tests allowed) ends empty at once: the lines' points are counted from their positions
// before the first is laid (it walked 20,000 lines of 1,003 edge tests before). Its
// columns, which cross two edges each, are laid.
TEST(Lattice, GradedHatchBeyondThePointLimitEndsBeforeTheFirstLine)
{
    const Ring comb = Comb(20100 * 500);
    for (bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        auto l = Lattice({comb}, 2);
        l->urow_interval_base = l->drow_interval_base = l->lcolumn_interval_base = l->rcolumn_interval_base = 500;
        l->urow_interval_grads = l->drow_interval_grads = l->lcolumn_interval_grads = l->rcolumn_interval_grads = 0;
        l->row_mismatch = columns ? 0 : 1;
        l->column_mismatch = columns ? 1 : 0;
        GGroup t;
        const auto started = std::chrono::steady_clock::now();
        l->Explode(&t, nullptr, ExplodeMode::Lines);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::vector<GLine*> lines = Lines(t);
        ASSERT_EQ(lines.size(), 1u);
        if (columns) {
            // 20 columns, each laid: the walk down, the count, then the lines' edge tests.
            EXPECT_GT(lines[0]->GetPointCount(), 0u);
            EXPECT_LE(l->WorkSteps(), 3u * 21 * 1004);
        } else {
            EXPECT_EQ(lines[0]->GetPointCount(), 0u);
            // The walk down to the least side and the positions counted up: no line laid.
            EXPECT_GE(l->WorkSteps(), 20001u);
            EXPECT_LE(l->WorkSteps(), 3u * 20101);
            EXPECT_LT(seconds, 0.1);
        }
    }
}

// Graded hatches that fit are laid whatever the centre line: above the box (the walk
// goes down to the least side and back up only to the greatest), or so near its
// greatest side that no line above the centre line is walked.
TEST(Lattice, GradedHatchesThatFitAreLaidWhereverTheCentreLine)
{
    const struct {
        const char* name;
        double offset, lowBase, highBase;
    } cases[] = {
        {"centre line far above the box", 1e8, 1000, 1000},
        {"centre line near the top, tiny distances above it", 3e5, 6e5, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = Lattice({Ellipse(5e5, 5e5, 4000)}, 2);
        l->drow_interval_base = c.lowBase;
        l->urow_interval_base = c.highBase;
        l->urow_interval_grads = l->drow_interval_grads = 0;
        l->center_offset_y = c.offset;
        l->start_corner = 0;   // rows not mirrored: the offset moves the centre line up
        GGroup t;
        l->Explode(&t, nullptr, ExplodeMode::Lines);
        const std::vector<GLine*> lines = Lines(t);
        ASSERT_EQ(lines.size(), 1u);
        ExpectWorkLimitKept(lines, l->WorkSteps(), false);
    }
}

// Speck fields whose walks would pass the point limit end before the first step, empty,
// at once; the steps of those that are laid are counted.
TEST(Lattice, SpeckFieldsBeyondTheLimitEndBeforeTheFirstStep)
{
    const struct {
        const char* name;
        double side, gap, grads;
        uint32_t mode;
        bool beyond;
    } cases[] = {
        {"1e6 box, gaps 200", 1e6, 200, 0, 0, true},
        {"1e6 box, gaps 200, strokes", 1e6, 200, 0, 1, true},
        {"1e6 box, gaps 200, shrinking slowly", 1e6, 200, -1e-3, 0, true},
        {"1e6 box, gaps 10 (200 at least)", 1e6, 10, 0, 0, true},

        {"1e6 box, gaps 1e4", 1e6, 1e4, 0, 0, false},
        {"1e6 box, gaps from 200, growing", 1e6, 200, 200, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = Lattice({Square(0, 0, c.side, c.side)}, c.mode);
        l->urow_interval_base = l->drow_interval_base = l->lcolumn_interval_base = l->rcolumn_interval_base = c.gap;
        l->urow_interval_grads = l->drow_interval_grads = l->lcolumn_interval_grads = l->rcolumn_interval_grads =
            c.grads;
        const auto start = std::chrono::steady_clock::now();
        const size_t specks = Output(*l, ExplodeMode::Lines).size();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (c.beyond) {
            EXPECT_EQ(specks, 0u);
            EXPECT_EQ(l->WorkSteps(), 0u);
            EXPECT_LT(seconds, 0.1);
        } else {
            EXPECT_GT(specks, 0u);
            EXPECT_GT(l->WorkSteps(), 0u);
            EXPECT_LE(l->WorkSteps(), 20000000u);
        }
    }
    // A box of infinite size ends at its first step: no position is finite.
    auto l = Lattice({Square(0, 0, kInf, kInf)}, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Output(*l, ExplodeMode::Lines).empty());
    EXPECT_LE(l->WorkSteps(), 4u);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.1);
}

TEST(Lattice, DegenerateValuesEndAtOnce)
{
    const double values[] = {0.0, -5.0, 1e-300, kNan, kInf, -kInf};
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        for (double v : values) {
            auto l = Lattice({Square(0, 0, 20000, 20000)}, mode);
            l->urow_interval_base = l->drow_interval_base = l->lcolumn_interval_base = l->rcolumn_interval_base = v;
            l->urow_interval_grads = l->drow_interval_grads = l->lcolumn_interval_grads = l->rcolumn_interval_grads = v;
            l->speck_width_base = l->speck_height_base = v;
            l->sweep_prec = v;
            l->interval_base = l->speck_base = l->blank_base = v;
            l->interval_grads = l->speck_grads = l->blank_grads = v;
            l->radius = 1e9;
            l->column_mismatch = 1;
            EXPECT_LE(Output(*l, ExplodeMode::Lines).size(), 40000000u);
        }
    }
    for (uint32_t e : {0u, 3u, 100000u, 0xFFFFFFFFu}) {
        auto l = Lattice({Square(0, 0, 1, 1)}, 3);
        l->edge = e;
        l->radius = 1e5;
        Output(*l, ExplodeMode::Lines);
    }
    auto d = Lattice({Square(0, 0, 1, 1)}, 3);   // a distance that stops changing r
    d->interval_base = 1e-300;
    d->radius = 1;
    d->speck_base = d->blank_base = 10;
    Output(*d, ExplodeMode::Lines);
}

} // namespace
