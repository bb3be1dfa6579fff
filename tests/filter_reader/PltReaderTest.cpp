#include "filter/reader/LimitSets.h"
#include "filter/reader/PltReader.h"

#include "filter/shapes/GBezier.h"
#include "filter/core/GBox.h"
#include "filter/shapes/GEllipse.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GText.h"
#include "filter/core/GraphType.h"
#include "filter/platform/FilterAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {


// One object of the drawing as the tests compare it.
struct Obj {
    uint32_t type;
    uint32_t layer;
    int depth; // 0 for members of the root group
    std::vector<ShapeVertex> points; // line vertices or curve control points
    GEllipse* ellipse = nullptr;
    GText* text = nullptr;
    GGroup* group = nullptr;
};

struct Result {
    std::unique_ptr<GGroup> root;
    std::vector<PltReader::LayerRequest> layers;
    std::vector<Obj> objects;
};

void Walk(GGroup* g, int depth, std::vector<Obj>* out)
{
    for (GGraph::Position p = g->FirstMember(); p; p = g->NextMember(p)) {
        GGraph* m = *p;
        Obj o{m->Type(), m->LayerId(), depth, {}};
        if (m->Type() == GT_LINE) o.points = static_cast<GLine*>(m)->Vertices();
        if (m->Type() == GT_BEZIER) o.points = static_cast<GBezier*>(m)->Vertices();
        if (m->Type() == GT_ELLIPSE) o.ellipse = static_cast<GEllipse*>(m);
        if (m->Type() == GT_TEXT) o.text = static_cast<GText*>(m);
        if (m->Type() == GT_GROUP) o.group = static_cast<GGroup*>(m);
        out->push_back(o);
        if (m->Type() == GT_GROUP) Walk(static_cast<GGroup*>(m), depth + 1, out);
    }
}

Result Read(const std::string& plt, double precision = 1016.0, const LimitSets* limits = nullptr, int move = 0)
{
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader::Options o;
    o.precision = precision;
    o.moveToOrigin = move;
    PltReader reader(o, limits, nullptr, {});
    Result r;
    EXPECT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    r.root.reset(reader.TakeRoot());
    r.layers = reader.Layers();
    Walk(r.root.get(), 0, &r.objects);
    return r;
}

void ExpectPoints(const Obj& o, std::vector<std::pair<double, double>> pts)
{
    if (pts.size() != o.points.size())
        for (const ShapeVertex& v : o.points) std::fprintf(stderr, "  (%g, %g)\n", v.x, v.y);
    ASSERT_EQ(pts.size(), o.points.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].first, o.points[i].x, 1e-6) << i;
        EXPECT_NEAR(pts[i].second, o.points[i].y, 1e-6) << i;
    }
}

// Inputs padded so that the commands do not fall into the last three bytes.
std::string P(const std::string& s) { return s + "\n\n\n\n"; }

} // namespace

TEST(PltReader, PolylineAtPrecision1016)
{
    Result r = Read(P("PU0,0;PD100,0,100,100;PU;"));
    ASSERT_EQ(1u, r.objects.size());
    EXPECT_EQ(GT_LINE, r.objects[0].type);
    EXPECT_EQ(0u, r.objects[0].layer);
    ExpectPoints(r.objects[0], {{0, 0}, {2500, 0}, {2500, 2500}});
}

TEST(PltReader, PenDownContinuations)
{
    // PU; directly before PD is passed over: one line.
    Result a = Read(P("PU0,0;PD100,0;PU;PD200,0;"));
    ASSERT_EQ(1u, a.objects.size());
    ExpectPoints(a.objects[0], {{0, 0}, {2500, 0}, {5000, 0}});
    // A new line that starts where the last ended continues it.
    Result b = Read(P("PU0,0;PD100,0;PU;\nPD100,0,200,0;"));
    ASSERT_EQ(1u, b.objects.size());
    ExpectPoints(b.objects[0], {{0, 0}, {2500, 0}, {5000, 0}});
    // PU to the line's own end keeps it open.
    Result c = Read(P("PU0,0;PD100,0;PU100,0;PD100,100;"));
    ASSERT_EQ(1u, c.objects.size());
    ExpectPoints(c.objects[0], {{0, 0}, {2500, 0}, {2500, 2500}});
    // PU elsewhere starts a new line at the pen-up point.
    Result d = Read(P("PU0,0;PD100,0;PU200,0;PD300,0;"));
    ASSERT_EQ(2u, d.objects.size());
    ExpectPoints(d.objects[1], {{5000, 0}, {7500, 0}});
}

TEST(PltReader, ContinuationNeverDestroysArcOrText)
{
    // At the start no line is pending: the new line's first point equals the
    // pen, and the member before the empty line is a circle or a label. They
    // stay, and the points go on into the new line.
    Result r = Read(P("CI50;PD0,0,100,0;"));
    int lines = 0, circles = 0;
    for (const Obj& o : r.objects) {
        lines += o.type == GT_LINE;
        circles += o.type == GT_ELLIPSE;
    }
    EXPECT_EQ(1, circles);
    EXPECT_EQ(1, lines);
    Result t = Read(P("LBX\003PD0,0,100,0;"));
    int texts = 0;
    for (const Obj& o : t.objects) texts += o.type == GT_TEXT;
    EXPECT_EQ(1, texts);
}

namespace {

std::vector<const Obj*> LinesOf(const Result& r)
{
    std::vector<const Obj*> out;
    for (const Obj& o : r.objects)
        if (o.type == GT_LINE) out.push_back(&o);
    return out;
}

} // namespace

// Pen state, every pair of PU, PD, PA and PR, and the pen after arcs and
// line breaks, in plot units as they stand.
TEST(PltReader, PenMovesAndPairs)
{
    using Pts = std::vector<std::pair<double, double>>;
    struct Case {
        const char* plt;
        std::vector<Pts> lines;
        int arcs;
    } cases[] = {
        {"PU0,0;PD;PA2000,0,2000,1000;", {{{0, 0}, {2000, 0}, {2000, 1000}}}, 0},
        {"PU;PA100,100;", {}, 0},
        {"PU0,0;PA100,100,200,200;", {}, 0},
        {"PU0,0;PD;PR10,0,0,10;", {{{0, 0}, {10, 0}, {10, 10}}}, 0},
        {"PU40,0;PR;PD40,0,0,40;", {{{40, 0}, {80, 0}, {80, 40}}}, 0},
        {"PU0,0;PR10,10;PA;PD10,0;", {{{10, 10}, {10, 0}}}, 0},
        {"PU0,0;PU10,0,20,0;PD20,10;", {{{20, 0}, {20, 10}}}, 0},
        {"PR;PU10,0,10,0;PD0,10;", {{{20, 0}, {20, 10}}}, 0},
        {"PU0,0;PD;PA10,0;PU;PA20,0;PD;PA30,0;", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}, 0},
        {"PU0,0;PD100,0;PU;\nPD200,0;", {{{0, 0}, {100, 0}, {200, 0}}}, 0},
        {"PU0,0;PD100,0;PU;\nPD100,0,200,0;", {{{0, 0}, {100, 0}, {200, 0}}}, 0},
        {"PU0,0;PD100,0;SI1,1;PD200,0;", {{{0, 0}, {100, 0}}, {{100, 0}, {200, 0}}}, 0},
        {"PU1000,0;AA0,0,90;PD0,2000;", {{{0, 1000}, {0, 2000}}}, 1},
        {"PU0,0;PD1000,0;AR-1000,0,90;PD0,2000;", {{{0, 0}, {1000, 0}}, {{0, 1000}, {0, 2000}}}, 1},
        {"PU1000,0;AT0,1000,-1000,0;PD-1000,-500;", {{{-1000, 0}, {-1000, -500}}}, 1},
        {"PU1000,0;RT-1000,1000,-2000,0;PD-1000,-500;", {{{-1000, 0}, {-1000, -500}}}, 1},
        {"PU0,0;PD10,0;LBAB\003PD20,0;", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plt);
        Result r = Read(P(c.plt), 25400.0);
        std::vector<const Obj*> lines = LinesOf(r);
        ASSERT_EQ(c.lines.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) ExpectPoints(*lines[i], c.lines[i]);
        int arcs = 0;
        for (const Obj& o : r.objects) arcs += o.type == GT_ELLIPSE;
        EXPECT_EQ(c.arcs, arcs);
    }
}

TEST(PltReader, ObjectsWithoutExtentKeepTheBounds)
{
    // An empty label, an arc of no radius and one of no sweep neither pull
    // the drawing to the origin nor stop it being moved there.
    for (const char* plt : {"PU1000,2000;PD3000,4000;LB\003", "PU1000,2000;PD3000,4000;PU5000,5000;LB\003",
                            "PU0,0;AA0,0,90;PU1000,2000;PD3000,4000;", "PU5000,0;AA0,0,0;PU1000,2000;PD3000,4000;",
                            "GS;\nLB\003GE;\nPU1000,2000;PD3000,4000;"}) {
        SCOPED_TRACE(plt);
        Result r = Read(P(plt), 25400.0);
        GBox b;
        r.root->GetBoundRect(b);
        EXPECT_NEAR(1000, b.min.x, 1e-6);
        EXPECT_NEAR(2000, b.min.y, 1e-6);
        EXPECT_NEAR(3000, b.max.x, 1e-6);
        Result moved = Read(P(plt), 25400.0, nullptr, 1);
        moved.root->GetBoundRect(b);
        EXPECT_NEAR(0, b.min.x, 1e-6);
        EXPECT_NEAR(0, b.min.y, 1e-6);
        EXPECT_NEAR(2000, b.max.x, 1e-6);
    }
}

TEST(PltReader, PenSelection)
{
    struct Case {
        const char* plt;
        uint32_t layer;
    } cases[] = {
        {"SP0;PU0,0;PD10,0;", 0}, {"SP1;PU0,0;PD10,0;", 0},   {"SP257;PU0,0;PD10,0;", 0},
        {"SP 3;PU0,0;PD10,0;", 0}, {"SP3;PU0,0;PD10,0;", 2},  {"SP3;SP0;PU0,0;PD10,0;", 2},
        {"SP1e300;PU0,0;PD10,0;", 0}, {"SP2.9;PU0,0;PD10,0;", 1},
    };
    for (const Case& c : cases) {
        Result r = Read(P(c.plt));
        ASSERT_EQ(1u, r.objects.size()) << c.plt;
        EXPECT_EQ(c.layer, r.objects[0].layer) << c.plt;
    }
    // A pen number far beyond any integer still gives a layer below 256.
    Result huge = Read(P("SP99999999999999999999999;PU0,0;PD10,0;"));
    ASSERT_EQ(1u, huge.objects.size());
    EXPECT_LT(huge.objects[0].layer, 256u);
    Result r = Read(P("SP2;SP3;SP2;"));
    ASSERT_EQ(2u, r.layers.size());
    EXPECT_EQ(1u, r.layers[0].id);
    EXPECT_EQ(2u, r.layers[1].id);
    EXPECT_TRUE(r.layers[0].fromPen);
}

TEST(PltReader, Circles)
{
    Result none = Read(P("PU100,0;CI 50;"));
    EXPECT_TRUE(none.objects.empty());
    Result r = Read(P("PU100,0;CI50;"));
    ASSERT_EQ(1u, r.objects.size());
    ASSERT_EQ(GT_ELLIPSE, r.objects[0].type);
    GEllipse* e = r.objects[0].ellipse;
    EXPECT_NEAR(1250, e->RadiusA(), 1e-9);
    EXPECT_NEAR(2500, e->Center().x, 1e-9);
    EXPECT_NEAR(0, e->Center().y, 1e-9);
    GBox b;
    e->GetBoundRect(b);
    EXPECT_NEAR(2500 - 1250, b.min.x, 2.0);
    EXPECT_NEAR(2500 + 1250, b.max.x, 2.0);
}

TEST(PltReader, ArcsAA)
{
    Result r = Read(P("PU1000,0;AA0,0,90;"), 25400.0);
    ASSERT_EQ(1u, r.objects.size());
    GEllipse* e = r.objects[0].ellipse;
    ASSERT_NE(nullptr, e);
    EXPECT_NEAR(1000, e->RadiusA(), 1e-9);
    EXPECT_EQ(0u, e->Deasil());
    GPoint s, t;
    e->GetEndPoints(s, t);
    EXPECT_NEAR(1000, s.x, 1e-6);
    EXPECT_NEAR(0, s.y, 1e-6);
    EXPECT_NEAR(0, t.x, 1e-6);
    EXPECT_NEAR(1000, t.y, 1e-6);
    Result cw = Read(P("PU1000,0;AA0,0,-90;"), 25400.0);
    ASSERT_EQ(1u, cw.objects.size());
    EXPECT_EQ(1u, cw.objects[0].ellipse->Deasil());
    // AR: the centre relative to the pen.
    Result ar = Read(P("PU1000,0;AR-1000,0,180;"), 25400.0);
    ASSERT_EQ(1u, ar.objects.size());
    EXPECT_NEAR(0, ar.objects[0].ellipse->Center().x, 1e-9);
    // A huge sweep is clamped: the import ends and the arc stays a circle.
    Result huge = Read(P("PU1000,0;AA0,0,99999999999999999999;"), 25400.0);
    ASSERT_EQ(1u, huge.objects.size());
    GBox b;
    huge.objects[0].ellipse->GetBoundRect(b);
    EXPECT_NEAR(2000, b.max.x - b.min.x, 5.0);
}

TEST(PltReader, ArcsThroughThreePoints)
{
    Result at = Read(P("PU1000,0;AT0,1000,-1000,0;"), 25400.0);
    ASSERT_EQ(1u, at.objects.size());
    GEllipse* e = at.objects[0].ellipse;
    EXPECT_NEAR(0, e->Center().x, 1e-6);
    EXPECT_NEAR(0, e->Center().y, 1e-6);
    EXPECT_NEAR(1000, e->RadiusA(), 1e-6);
    GBox b;
    e->GetBoundRect(b);
    EXPECT_NEAR(1000, b.max.y, 5.0); // passes through the top, not the bottom
    EXPECT_GT(b.min.y, -5.0);
    Result rt = Read(P("PU1000,0;RT-1000,1000,-2000,0;"), 25400.0);
    ASSERT_EQ(1u, rt.objects.size());
    EXPECT_NEAR(0, rt.objects[0].ellipse->Center().x, 1e-6);
    // Collinear points make no arc.
    Result flat = Read(P("PU0,0;AT10,10,20,20;"));
    EXPECT_TRUE(flat.objects.empty());
}

TEST(PltReader, Bezier)
{
    Result r = Read(P("PU0,0;BZ1,1,2,2,3,3,4,4,5,5,6,6;"), 25400.0);
    ASSERT_EQ(1u, r.objects.size());
    EXPECT_EQ(GT_BEZIER, r.objects[0].type);
    ExpectPoints(r.objects[0], {{0, 0}, {3, 3}, {6, 6}});
    Result br = Read(P("PU10,10;BR1,1,2,2,3,3,4,4,5,5,6,6;"), 25400.0);
    ASSERT_EQ(1u, br.objects.size());
    ExpectPoints(br.objects[0], {{10, 10}, {13, 13}, {16, 16}});
}

TEST(PltReader, UnknownCommandsAreSteppedOver)
{
    // IP, PE, IN and lower-case commands are not the reader's: no effect.
    Result r = Read(P("IN;IP0,0,1000,1000;PE<=;PU0,0;PD10,10;"), 25400.0);
    ASSERT_EQ(1u, r.objects.size());
    ExpectPoints(r.objects[0], {{0, 0}, {10, 10}});
}

TEST(PltReader, Scaling)
{
    // IP-free scaling: IR gives P1, P2 from the pen, SC the user range.
    Result r = Read(P("IR0,0,1000,1000;SC0,10,0,10;PU0,0;PD10,10;"), 25400.0);
    ASSERT_EQ(1u, r.objects.size());
    ExpectPoints(r.objects[0], {{0, 0}, {1000, 1000}});
    // Ymax equal to Ymin leaves the scaling as it was.
    Result z = Read(P("IR0,0,1000,1000;SC0,10,5,5;PU0,0;PD10,10;"), 25400.0);
    ASSERT_EQ(1u, z.objects.size());
    for (const ShapeVertex& v : z.objects[0].points) {
        EXPECT_TRUE(std::isfinite(v.x));
        EXPECT_TRUE(std::isfinite(v.y));
    }
    ExpectPoints(z.objects[0], {{0, 0}, {10, 10}});
}

TEST(PltReader, Labels)
{
    Result r = Read(P("PU100,100;SI0.5,1;DI0,1;DT*;LBHello*"));
    ASSERT_EQ(1u, r.objects.size());
    ASSERT_EQ(GT_TEXT, r.objects[0].type);
    TextParams tp;
    r.objects[0].text->GetTextParams(tp);
    EXPECT_EQ(u"Hello", std::u16string(tp.content));
    // SI: width factor 0.5 * 10000 / 25400; frame width H0 * factor = 5000.
    double w = std::hypot(tp.adjust[1].x - tp.adjust[0].x, tp.adjust[1].y - tp.adjust[0].y);
    double h = std::hypot(tp.adjust[3].x - tp.adjust[0].x, tp.adjust[3].y - tp.adjust[0].y);
    EXPECT_NEAR(5000, w, 1e-6);
    EXPECT_NEAR(10000, h, 1e-6);
    // DI 0,1 turns the label a quarter: the first edge points up.
    EXPECT_NEAR(0, tp.adjust[1].x - tp.adjust[0].x, 1e-6);
    EXPECT_GT(tp.adjust[1].y, tp.adjust[0].y);

    // SR sizes relative to P1 and P2: 1 % of 25400 wide, 2 % high.
    Result sr = Read(P("IR0,0,25400,25400;PU0,0;SR1,2;LBA\003"), 25400.0);
    ASSERT_EQ(1u, sr.objects.size());
    sr.objects[0].text->GetTextParams(tp);
    EXPECT_NEAR(254, tp.adjust[1].x - tp.adjust[0].x, 1e-6);
    EXPECT_NEAR(508, tp.adjust[3].y - tp.adjust[0].y, 1e-6);

    Result blank = Read(P("LB \003"));
    EXPECT_TRUE(blank.objects.empty());
    Result etx = Read(P("LBABC\003"));
    ASSERT_EQ(1u, etx.objects.size());
    etx.objects[0].text->GetTextParams(tp);
    EXPECT_EQ(u"ABC", std::u16string(tp.content));
    // A label longer than the text field is cut to 1023 units.
    Result longLabel = Read(P("LB" + std::string(5000, 'x') + "\003"));
    ASSERT_EQ(1u, longLabel.objects.size());
    longLabel.objects[0].text->GetTextParams(tp);
    EXPECT_EQ(1023u, std::u16string(tp.content).size());
    // ANSI (CP936) label text.
    Result cjk = Read(P("LB\xD6\xD0\003"));
    ASSERT_EQ(1u, cjk.objects.size());
    cjk.objects[0].text->GetTextParams(tp);
    EXPECT_EQ(u"\x4E2D", std::u16string(tp.content));
}

TEST(PltReader, Groups)
{
    Result r = Read(P("GS;\nPU0,0;PD10,0;GE;\nPU0,0;PD0,10;"));
    ASSERT_EQ(3u, r.objects.size());
    EXPECT_EQ(GT_GROUP, r.objects[0].type);
    EXPECT_EQ(GT_LINE, r.objects[1].type);
    EXPECT_EQ(1, r.objects[1].depth);
    EXPECT_EQ(0, r.objects[2].depth);
    EXPECT_TRUE(r.objects[0].group->IsLabelPointSet());
    // PG closes the open group and opens the next.
    Result pg = Read(P("GS;\nPU0,0;PD10,0;PG;PU0,0;PD0,10;GE;\n"));
    int groups = 0;
    for (const Obj& o : pg.objects) groups += o.type == GT_GROUP && o.depth == 0;
    EXPECT_EQ(2, groups);
    // GS followed directly by PD loses the P.
    Result lost = Read(P("PU0,0;GS;PD10,10;GE;"));
    for (const Obj& o : lost.objects) EXPECT_NE(GT_LINE, o.type);
    // Groups left open are kept in the drawing.
    Result open = Read(P("PU0,0;PD5,5;GS;\nPU0,0;PD10,0;"));
    int lines = 0;
    for (const Obj& o : open.objects) lines += o.type == GT_LINE;
    EXPECT_EQ(2, lines);
}

TEST(PltReader, ShortAndUnterminatedFiles)
{
    for (const char* s : {"", "P", "PD", "PD;", "PD1", "PU0,0;PD100,0", "CI5", "LBabc", "SC0,1,0,1"}) {
        std::string plt(s);
        std::vector<char> text(plt.begin(), plt.end());
        text.push_back(';');
        PltReader reader(PltReader::Options(), nullptr, nullptr, {});
        EXPECT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
        std::unique_ptr<GGroup> root(reader.TakeRoot());
        ASSERT_NE(nullptr, root);
        if (plt.size() <= 3) {
            EXPECT_TRUE(root->IsEmpty()) << s;
        }
    }
    // A number run longer than the number buffer.
    Result r = Read(P("PU0,0;PD" + std::string(400, '1') + ",0;"));
    ASSERT_EQ(1u, r.objects.size());
    EXPECT_TRUE(std::isfinite(r.objects[0].points.back().x));
}

TEST(PltReader, NumbersAndLowerCase)
{
    // Only the 1 is read: no point is added, the line holds just its start.
    Result e = Read(P("PU0,0;PD1e3,5;"));
    ASSERT_EQ(1u, e.objects.size());
    ExpectPoints(e.objects[0], {{0, 0}});
    Result dots = Read(P("PU0,0;PD1.2.3,4;"), 25400.0);
    ASSERT_EQ(1u, dots.objects.size());
    ExpectPoints(dots.objects[0], {{0, 0}, {1.2, 4}});
    Result lower = Read(P("pu0,0;pd10,10;"));
    EXPECT_TRUE(lower.objects.empty());
}

TEST(PltReader, LimitSets)
{
    LimitSets limits;
    limits.Set(0, 1, 10, 5);
    // 5 x 5 mm moves to layer 5 when the next non-PD command arrives.
    Result small = Read(P("PU0,0;PD200,0,200,200,0,200,0,0;PU;"), 1016.0, &limits);
    ASSERT_EQ(1u, small.objects.size());
    EXPECT_EQ(5u, small.objects[0].layer);
    ASSERT_EQ(1u, small.layers.size());
    EXPECT_EQ(5u, small.layers[0].id);
    EXPECT_FALSE(small.layers[0].fromPen);
    Result wide = Read(P("PU0,0;PD480,0,480,200,0,200,0,0;PU;"), 1016.0, &limits);
    EXPECT_EQ(0u, wide.objects[0].layer);
    // The last line is classified at the end of the read.
    Result last = Read(P("PU0,0;PD200,0,200,200,0,200,0,0"), 1016.0, &limits);
    EXPECT_EQ(5u, last.objects[0].layer);
    // A layer id above 255 is ignored: the object stays where it was.
    LimitSets high;
    high.Set(0, 1, 10, 300);
    Result kept = Read(P("PU0,0;PD200,0,200,200,0,200,0,0;PU;"), 1016.0, &high);
    ASSERT_EQ(1u, kept.objects.size());
    EXPECT_EQ(0u, kept.objects[0].layer);
    // Circles are classified at once.
    Result ci = Read(P("PU0,0;CI100;"), 1016.0, &limits);
    ASSERT_EQ(1u, ci.objects.size());
    EXPECT_EQ(5u, ci.objects[0].layer);
}

TEST(PltReader, MoveToOrigin)
{
    Result r = Read(P("PU100,200;PD300,400;"), 1016.0, nullptr, 1);
    GBox b;
    r.root->GetBoundRect(b);
    EXPECT_NEAR(0, b.min.x, 1e-6);
    EXPECT_NEAR(0, b.min.y, 1e-6);
}

TEST(PltReader, CancelStopsTheScan)
{
    struct Hooks : PltReader::Hooks {
        int calls = 0;
        bool CancelRequested() override { return ++calls > 3; }
        void Progress(uint32_t) override {}
    } hooks;
    std::string plt = P("PU0,0;PD1,1;PD2,2;PD3,3;PD4,4;PD5,5;");
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader reader(PltReader::Options(), nullptr, &hooks, {});
    EXPECT_EQ(PltReader::Cancelled, reader.Scan(text.data(), plt.size()));
}

TEST(PltReader, ProgressSteps)
{
    struct Hooks : PltReader::Hooks {
        std::vector<uint32_t> steps;
        bool CancelRequested() override { return false; }
        void Progress(uint32_t p) override { steps.push_back(p); }
    } hooks;
    std::string plt;
    for (int i = 0; i < 2000; ++i) plt += "PU0,0;PD10,10;\n";
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader::Options o;
    o.async = true;
    PltReader reader(o, nullptr, &hooks, {});
    ASSERT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    std::unique_ptr<GGroup> root(reader.TakeRoot());
    ASSERT_GE(hooks.steps.size(), 10u);
    for (size_t i = 1; i + 1 < hooks.steps.size(); ++i) EXPECT_GE(hooks.steps[i] - hooks.steps[i - 1], 201u);
    EXPECT_EQ(10000u, hooks.steps.back());
    EXPECT_EQ(1, std::count(hooks.steps.begin(), hooks.steps.end(), 10000u));
}
