/*
 * Checks lines, ellipses and quadratic-or-higher curves as they are stored, transformed, exploded
 * and drawn. Records are produced by the local Record helper, altered at known offsets and read
 * back, which shows which values are refused and which are corrected. Explode puts its result into
 * a group under the source's layer, from where the tests take the line and measure it against the
 * exact shape. Drawing goes either to a recorder, whose calls are counted, or to a raster, whose
 * pixels are read. Objects made with new are deleted by the test unless a group or a smart pointer
 * holds them.
 */
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/BezierGeometry.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GEllipse.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/RasterDrawContext.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/platform/DibImage.h"
#include "filter/core/SPointList.h"
#include "filter/platform/FilterAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace drawfilter::platform;

namespace {

GLine* MakeLine(std::initializer_list<std::pair<double, double>> pts)
{
    // Points keep the given order, and a closed shape has to repeat its first point. The caller
    // owns the line, and the line owns the points handed to it.
    GLine* l = new GLine();
    for (auto& p : pts)
        l->AddPoint(new GPoint(p.first, p.second));
    return l;
}

template <typename T>
std::vector<uint8_t> Record(T& g)
{
    // WriteFlat without a buffer returns the size needed, and the second call fills a buffer of
    // exactly that size. Both calls need the object unchanged in between.
    std::vector<uint8_t> buf(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(buf.size()), buf.data());
    return buf;
}

double EllipseResidual(const GEllipse& e, double x, double y)
{
    // Turns the offset from the centre back by the ellipse's angle and puts it into the ellipse
    // equation. The result is 1 on the curve, below 1 inside and above 1 outside. Both radii must
    // be non-zero.
    double dx = x - e.Center().x, dy = y - e.Center().y;
    double c = std::cos(e.RotateAngle()), s = std::sin(e.RotateAngle());
    double u = c * dx + s * dy, v = -s * dx + c * dy;
    return u * u / (e.RadiusA() * e.RadiusA()) + v * v / (e.RadiusB() * e.RadiusB());
}
} // namespace

TEST(GLine, RecordRoundTrip)
{
    GLine empty;
    // 2600 bytes without points, and 32 more for each: three points make 2696.
    EXPECT_EQ(Record(empty).size(), 2600u);
    GLine* l = MakeLine({{0, 0}, {10, 0}, {10, 10}});
    l->SetReserved1(77);
    l->SetCustomizeFlag(5);
    auto rec = Record(*l);
    ASSERT_EQ(rec.size(), 2696u);
    GLine* back = GLine::FromFlat(rec.data(), uint32_t(rec.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    // A point count that does not fit the size is refused before any point is read.
    std::vector<uint8_t> bad = rec;
    // A million points would need 32 million bytes, while the buffer has room for three. The test
    // expects the count at 2556 to be checked against the size.
    uint32_t huge = 1000000;
    std::memcpy(bad.data() + 2556, &huge, 4);
    EXPECT_EQ(GLine::FromFlat(bad.data(), uint32_t(bad.size())), nullptr);
    // The reverse case: the count of three is right, but the given size leaves no room for any
    // point.
    EXPECT_EQ(GLine::FromFlat(rec.data(), 2600), nullptr);
    delete l;
    delete back;
}

TEST(GLine, LineTypesAreCarriedAndOnlySolidOnesAreAreas)
{
    // onEdge is the expected ContainsPoint result for a point on the left side. -1 says that it
    // lies on the outline, which among these types only type 0 reports; the others give 0 there.
    struct Case { uint32_t type; double area; int onEdge; };
    // Solid, dashed and dotted lines have areas; every other type counts by its box.
    const Case cases[] = {{0, 100, -1}, {2, 0, 0}, {3, 100, 0}, {4, 100, 0},
                          {7, 0, 0},    {10, 0, 0}, {0xFFFFFFFF, 0, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<GLine> l(MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
        l->SetLineTypeValue(c.type);
        EXPECT_EQ(l->GetArea(), c.area) << c.type;
        EXPECT_EQ(l->ContainsPoint(GPoint(0, 5)), c.onEdge) << c.type;
        EXPECT_EQ(l->ContainsPoint(GPoint(5, 5)), 1) << c.type;
        auto rec = Record(*l);
        std::unique_ptr<GLine> back(GLine::FromFlat(rec.data(), uint32_t(rec.size())));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetLineTypeValue(), c.type);
        LineTypeParams p;
        back->GetLineType(p);
        EXPECT_EQ(p.line_type, c.type);
        GLine other;
        // Takes the type through the parameter struct as well, so a value without a name, such as
        // 0xFFFFFFFF, must survive the setter, the record and the struct unchanged.
        other.SetLineType(p);
        EXPECT_EQ(other.GetLineTypeValue(), c.type);
    }
}

TEST(GLine, RecordNormalisesWorkMethodAndCorner)
{
    GLine l;
    auto rec = Record(l);
    // Neither value is in range, yet the record still loads: the work method at 2424 falls back to
    // 0 and the corner value at 2456 becomes 3.
    uint32_t wm = 7, kp = 5;
    std::memcpy(rec.data() + 2424, &wm, 4);
    std::memcpy(rec.data() + 2456, &kp, 4);
    GLine* r = GLine::FromFlat(rec.data(), uint32_t(rec.size()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetWorkMethod(), 0u);
    EXPECT_EQ(r->GetCornerKP(), 3u);
    delete r;
}

TEST(GLine, RecordCarriesTheNamedWorkMethodsAndASetOneAsItCame)
{
    struct Case { uint32_t stored, read; };
    // 0 to 4 are kept, 5 is the first value to be replaced by 0, and the largest value checks the
    // comparison at the far end.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 0}, Case{0xFFFFFFFFu, 0}}) {
        GLine l;
        auto rec = Record(l);
        std::memcpy(rec.data() + 2424, &c.stored, 4);
        std::unique_ptr<GLine> r(GLine::FromFlat(rec.data(), uint32_t(rec.size())));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetWorkMethod(), c.read) << c.stored;
    }
    // The setter keeps any value, and the record takes it as it stands.
    GLine l;
    l.SetWorkMethod(9);
    EXPECT_EQ(l.GetWorkMethod(), 9u);
    auto rec = Record(l);
    uint32_t written = 0;
    std::memcpy(&written, rec.data() + 2424, 4);
    EXPECT_EQ(written, 9u);
}

TEST(GLine, PointsByValueAndFromNewMix)
{
    // Points the line keeps itself and points handed over from new, in one
    // list, through reordering, single removals and the copy; the memory
    // checkers see any point freed the wrong way.
    GLine l;
    // Room is asked for three points, but far more follow, so the line has to grow. The check on
    // given shows that pointers and positions taken before that stay valid.
    l.ReservePoints(3);
    l.AddPointValue(GPoint(0, 0));
    GPoint* given = new GPoint(10, 0);
    l.AddPoint(given);
    for (int i = 0; i < 40; ++i) l.AddPointValue(GPoint(10, 1 + i));
    GLine::PointPos headPos = l.AddHead(new GPoint(0, 40));
    l.AddPointValue(GPoint(0, 40));
    // One by value, one from new, forty by value, one put at the head and one more by value: 44.
    // The head and the last point both lie at (0, 40), which closes the line.
    EXPECT_EQ(l.GetPointCount(), 44u);
    EXPECT_TRUE(l.IsClosed());
    EXPECT_EQ(*l.GetNextPosition(l.GetNextPosition(headPos)), given);

    // Copied before the changes, so the 44 points expected of the copy further down prove that it
    // shares no points with the original.
    GLine copy(l);
    l.Reverse();
    EXPECT_EQ((*l.GetHeadPosition())->y, 40);
    // After the reversal the by-value (0, 40) leads and the point put in by AddHead comes last.
    // The three removals thus hit a kept point, a handed-over one in the middle and a handed-over
    // one at the end.
    l.RemoveAt(l.GetHeadPosition());                          // a point by value
    GLine::PointPos pos = l.GetHeadPosition();
    while (*pos != given) pos = l.GetNextPosition(pos);
    l.RemoveAt(pos);                                          // the one from new
    l.RemoveTail();                                           // from new, via AddHead
    EXPECT_EQ(l.GetPointCount(), 41u);
    l.AddPointValue(GPoint(5, 5));                            // reuses a freed slot
    EXPECT_EQ((*l.GetLastPoint())->x, 5);

    ASSERT_EQ(copy.GetPointCount(), 44u);
    EXPECT_EQ((*copy.GetHeadPosition())->y, 40);
    EXPECT_EQ((*copy.GetLastPoint())->y, 40);
    // An emptied line must accept points again, and its destructor then has just this one to free.
    copy.RemoveAllPoints();
    copy.AddPoint(new GPoint(1, 2));
    EXPECT_EQ(copy.GetPointCount(), 1u);
}

TEST(GLine, Transforms)
{
    // One row holds a start point, the expected point and the operation to apply, so every
    // operation is checked on a line of a single point.
    struct Case { const char* name; double x, y, ex, ey; int op; };
    const Case cases[] = {
        {"mirror slanted", 1, 0, 0.2, 0.4, 0}, {"mirror vertical", 1, 0, 5, 0, 1},
        {"shear both", 1, 1, 2, 3, 2},         {"scale", 3, 4, 6, 2, 3},
        {"rotate", 1, 0, 0, 1, 4},             {"move", 1, 2, 4, 6, 5},
    };
    for (const Case& c : cases) {
        GLine* l = MakeLine({{c.x, c.y}});
        switch (c.op) {
        case 0: l->Mirror(GPoint(1, 1), GPoint(2, 3)); break;
        case 1: l->Mirror(GPoint(3, 0), GPoint(3, 5)); break;
        // The two shears work one after the other: x becomes 1 + 1 = 2, then y becomes 1 + 2 = 3
        // from the new x. Using the old x would give 2.
        case 2: l->Shear(GPoint(0, 0), 1, 1); break;
        case 3: l->Scale(GPoint(0, 0), 2, 0.5); break;
        case 4: { double a = kPi / 2; l->Rotate(GPoint(0, 0), a); break; }
        case 5: l->Move(3, 4, 0); break;
        }
        const GPoint& p = **l->GetHeadPosition();
        EXPECT_NEAR(p.x, c.ex, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.ey, 1e-9) << c.name;
        delete l;
    }
    // A locked line ignores the move; its point stays where it was.
    GLine* locked = MakeLine({{1, 1}});
    locked->SetLock(1);
    locked->Move(5, 5, 0);
    EXPECT_EQ((*locked->GetHeadPosition())->x, 1);
    delete locked;
}

TEST(GLine, ClosingRuleAreaOrientation)
{
    // The last point misses the first by 0.000005. That counts as closed, but the point is neither
    // merged nor dropped, so the count stays 4.
    GLine* l = MakeLine({{10, 10}, {20, 10}, {20, 20}, {10, 10.000005}});
    EXPECT_TRUE(l->IsClosed());
    EXPECT_EQ(l->GetPointCount(), 4u);
    delete l;
    GLine* sq = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(sq->IsCounterClockwise());
    EXPECT_DOUBLE_EQ(sq->GetArea(), 100);
    // 1 means inside, 0 outside and -1 on the outline; a corner counts as outline too.
    EXPECT_EQ(sq->ContainsPoint(GPoint(5, 5)), 1);
    EXPECT_EQ(sq->ContainsPoint(GPoint(15, 5)), 0);
    EXPECT_EQ(sq->ContainsPoint(GPoint(10, 5)), -1);
    EXPECT_EQ(sq->ContainsPoint(GPoint(0, 0)), -1);
    GBox b;
    sq->GetBoundRect(b);
    EXPECT_EQ(b.max.x, 10);
    // Turns the closed line so that the third vertex, (10, 10), leads. The argument is the point
    // itself, not its position in the list.
    sq->SetStartAt(*sq->GetNextPosition(sq->GetNextPosition(sq->GetHeadPosition())));
    EXPECT_EQ((*sq->GetHeadPosition())->x, 10);
    EXPECT_EQ((*sq->GetHeadPosition())->y, 10);
    sq->Reverse();
    EXPECT_FALSE(sq->IsCounterClockwise());
    // The vertical line x = 5 runs right through the square, and the result is still 1. Whichever
    // side is met, the hit has x = 5.
    GLine* cross = MakeLine({{5, -5}, {5, 20}});
    GPoint hit;
    EXPECT_EQ(sq->Intersects(cross, 0, GVector(), &hit), 1);
    EXPECT_NEAR(hit.x, 5, 1e-9);
    delete cross;
    delete sq;
}

TEST(GLine, StartChoiceByDirection)
{
    GPoint s, e;
    double ang = 0;
    GLine* sq = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // For the square both modes pick the corner (10, 10), nearest to (20, 20), but leave it along
    // different sides: 5 goes on to (0, 10) and 4 to (10, 0).
    sq->OrientFrom(5, GPoint(20, 20), 0, s, e, ang, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 10);
    EXPECT_EQ((*sq->GetNextPosition(sq->GetHeadPosition()))->x, 0); // stays reversed
    delete sq;
    sq = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    sq->OrientFrom(4, GPoint(20, 20), 0, s, e, ang, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ((*sq->GetNextPosition(sq->GetHeadPosition()))->x, 10); // order kept
    delete sq;
    // The corners (0, 0) and (10, 0) are equally far from (5, 1), so the mode decides the tie. The
    // second call works on the line as the first one left it.
    GLine* tri = MakeLine({{0, 0}, {10, 0}, {5, -10}, {0, 0}});
    tri->OrientFrom(5, GPoint(5, 1), 0, s, e, ang, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 0);
    tri->OrientFrom(4, GPoint(5, 1), 0, s, e, ang, 1);
    EXPECT_EQ(s.x, 0);
    delete tri;
    // An open line can begin only at an end, and (10, 0) is the nearer one, so it stays first.
    GLine* open = MakeLine({{10, 0}, {0, -10}});
    open->OrientFrom(5, GPoint(20, 20), 0, s, e, ang, 1);
    EXPECT_EQ(s.x, 10);
    delete open;
    // The second side is 10 long and falls at 60 degrees: 5 across and 8.660254 down, after a
    // level first side.
    GLine* rr = MakeLine({{0, 0}, {10, 0}, {10 + 5, -8.660254}});
    bool h = false, r = false;
    rr->ClassifyStartLowerRight(h, r);
    EXPECT_TRUE(h);
    EXPECT_TRUE(r);
    delete rr;
}

TEST(GLine, LeadsAndOverlap)
{
    auto square = [] { return MakeLine({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}); };
    // All lead fields start from their defaults, so each case differs only in the few values set
    // here.
    LeadParams lp;
    InitLeadParams(&lp);
    lp.auto_lead = 1;
    lp.head_lead = 1;
    lp.head_lead_length = 3000;
    lp.auto_angle = 0;
    struct Case { double angle; uint32_t method; double x, y; };
    // The lead-in ends at the corner (0, 0) and is 3000 long. Angle 0 prolongs the first side
    // backwards to (-3000, 0); at 45 degrees each part is 3000 * 0.7071 = 2121.32, and the method
    // decides the sign of y.
    const Case cases[] = {{0, 0, -3000, 0}, {kPi / 4, 0, -2121.32, -2121.32}, {kPi / 4, 1, -2121.32, 2121.32}};
    for (const Case& c : cases) {
        GLine* sq = square();
        EXPECT_EQ(sq->GetOrientationSign(), -1);
        LeadParams p = lp;
        p.head_lead_angle = c.angle;
        p.lead_method = c.method;
        sq->SetLeadParams(p);
        SPointList in, out;
        sq->BuildLeadPaths(in, out, nullptr, false);
        // The list holds just the outer end of the lead; the contour's own start point is not
        // repeated in it.
        ASSERT_EQ(in.GetCount(), 1u);
        EXPECT_NEAR(in.GetHeadPosition()->x, c.x, 0.01);
        EXPECT_NEAR(in.GetHeadPosition()->y, c.y, 0.01);
        // The lists are emptied by hand before they go out of scope or are used again, so that
        // counts do not include points of an earlier case.
        in.RemoveAll();
        out.RemoveAll();
        delete sq;
    }
    // Arc lead-in: 18 points, the last at arc length 3000.
    GLine* sq = square();
    LeadParams arc = lp;
    arc.head_lead_type = 1;
    arc.head_lead_redius = 2000;
    sq->SetLeadParams(arc);
    SPointList in, out;
    sq->BuildLeadPaths(in, out, nullptr, false);
    EXPECT_EQ(in.GetCount(), 18u);
    in.RemoveAll();
    delete sq;
    // Positive overlap: the lead-out list starts on the contour and ends at the overlap.
    sq = square();
    LeadParams ov;
    InitLeadParams(&ov);
    ov.auto_lead = 1;
    ov.tail_lead = 1;
    // 15000 runs along the first side of 10000 and then 5000 up the second. That gives the corner
    // (10000, 0) and the end (10000, 5000).
    ov.overlap_length = 15000;
    sq->SetLeadParams(ov);
    sq->BuildLeadPaths(in, out, nullptr, false);
    ASSERT_EQ(out.GetCount(), 2u);
    EXPECT_EQ(out.GetHeadPosition()->x, 10000);
    EXPECT_NEAR(out.GetTailPosition()->y, 5000, 1e-9);
    out.RemoveAll();
    delete sq;
    // Negative overlap with trim: the closing point goes and the line ends at (0, 2500).
    sq = square();
    // The closing side runs down from (0, 10000) to (0, 0), and stopping 2500 early gives (0,
    // 2500). One point is removed and one added, so the count remains 5.
    ov.overlap_length = -2500;
    sq->SetLeadParams(ov);
    // Receives the position of the last original point before the cut. The final argument, true,
    // is what lets the call shorten the contour itself.
    GLine::PointPos pos = nullptr;
    sq->BuildLeadPaths(in, out, &pos, true);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ((*pos)->y, 10000);
    EXPECT_EQ(sq->GetPointCount(), 5u);
    EXPECT_NEAR((*sq->GetLastPoint())->y, 2500, 1e-9);
    EXPECT_FALSE(sq->IsClosed());
    in.RemoveAll();
    out.RemoveAll();
    delete sq;
}

TEST(GLine, DashPatternAndExplode)
{
    GLine* l = MakeLine({{0, 0}, {28, 0}});
    LineTypeParams lt;
    InitLineTypeParams(&lt);
    // The pattern repeats every 15 units: dashes 0 to 10 and 15 to 25, then 3 units of blank that
    // yield no vertex. This leaves the vertices 0, 10, 15 and 25.
    lt.segment_length = 10;
    lt.blank_length = 5;
    lt.Smooth_Dash = 0;
    l->SetLineType(lt);
    GGroup target;
    l->SetLayerId(1);
    l->Explode(&target, nullptr, ExplodeMode::Lines);
    ASSERT_EQ(target.CountMembers(false), 1u);
    // The result goes into the bucket of the source's layer, so the layer had to be set before
    // Explode.
    GLine* out = dynamic_cast<GLine*>(*target.GetLayerBucket(1)->GetHeadPosition());
    ASSERT_NE(out, nullptr);
    auto v = out->Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].x, 10);
    // Strength 0 on the vertex at 15 marks the stretch leading to it as a gap, so one line can
    // carry the dashes and the blanks between them.
    EXPECT_EQ(v[2].strength, 0u);
    EXPECT_EQ(v[3].x, 25);
    delete l;
}

TEST(GLine, ArcFittingUsesFewerPoints)
{
    // A circle of radius 20 mm, a straight run and a half circle, densely sampled.
    GLine* src = new GLine();
    // Runs to 400 inclusive, so the circle returns to (20000, 0), the point from which the
    // straight run goes on. Neighbouring samples are about 314 apart on the circle and 300 on the
    // run.
    for (int i = 0; i <= 400; ++i) {
        double t = 2 * kPi * i / 400;
        src->AddPoint(new GPoint(20000 * std::cos(t), 20000 * std::sin(t)));
    }
    for (int i = 1; i <= 100; ++i)
        src->AddPoint(new GPoint(20000 + i * 300.0, 0));
    GLine dst;
    GLine::FitArcs(src, &dst, 3, 0.1, 0.003);
    ASSERT_GT(dst.GetPointCount(), 1u);
    EXPECT_LT(dst.GetPointCount(), src->GetPointCount());
    // Every source point lies within the tolerance (0.33 mm) of the fitted polyline.
    auto fitted = dst.Vertices();
    // The distance is taken from the source points to the fitted line, not the other way round,
    // using the nearest point of each segment with its ends clamped. Coordinates are in
    // thousandths of a millimetre, so 0.33 mm is 330.
    for (auto& p : src->Vertices()) {
        double best = 1e300;
        for (size_t i = 0; i + 1 < fitted.size(); ++i) {
            double ax = fitted[i].x, ay = fitted[i].y, bx = fitted[i + 1].x, by = fitted[i + 1].y;
            double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? std::fmax(0, std::fmin(1, ((p.x - ax) * dx + (p.y - ay) * dy) / len2)) : 0;
            best = std::fmin(best, std::hypot(p.x - ax - t * dx, p.y - ay - t * dy));
        }
        EXPECT_LE(best, 330.0 + 1e-6);
    }
    delete src;
}

TEST(GLine, DrawingDashedGreyAndRaster)
{
    GGroup owner;
    GLine* l = MakeLine({{0, 0}, {100, 0}, {100, 100}});
    (*l->GetNextPosition(l->GetHeadPosition()))->strength = 5000;
    l->SetLayerId(1);
    l->SetWorkMethod(1); // rows: non-full strengths draw grey
    // The recorder keeps each call with its pen and coordinates, so colours and dash ends can be
    // compared exactly, without looking at pixels.
    RecordingDrawContext rec(200, 200);
    l->DrawPreview(1000, &rec, 0, 0, 200, 200);
    auto lines = rec.callsOf(DrawOp::LineTo);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].pen.color, rgb(128, 128, 128));
    delete l;

    GLine* d = MakeLine({{0, 50}, {100, 50}});
    LineTypeParams lt;
    InitLineTypeParams(&lt);
    lt.segment_length = 20;
    lt.blank_length = 10;
    lt.Smooth_Dash = 0;
    d->SetLineType(lt);
    d->SetColor(rgb(255, 0, 0));
    RecordingDrawContext rec2(200, 200);
    d->DrawPreview(1000, &rec2, 0, 0, 200, 200);
    // Dashes 0-20, 30-50, 60-80, 90-100; an exact pattern repeats its unfinished last dash's end.
    auto dashes = rec2.callsOf(DrawOp::LineTo);
    ASSERT_EQ(dashes.size(), 5u);
    const int32_t starts[] = {0, 30, 60, 90, 100};
    const int32_t ends[] = {20, 50, 80, 100, 100};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(dashes[i].args.size(), 4u);
        EXPECT_EQ(dashes[i].args[0], starts[i]);
        EXPECT_EQ(dashes[i].args[2], ends[i]);
        EXPECT_EQ(dashes[i].args[3], 150); // y 50 in a view 200 high
        EXPECT_EQ(dashes[i].pen.color, rgb(255, 0, 0));
    }
    EXPECT_GE(rec2.callsOf(DrawOp::MoveTo).size(), 4u);

    RasterDrawContext raster(200, 200);
    GLine* solid = MakeLine({{10, 50}, {150, 50}});
    solid->SetColor(rgb(255, 0, 0));
    // A white ground makes the probes below clear: one pixel on the line, one 10 rows above it and
    // one beyond its end at x = 150. The mask drops the top byte of the pixel.
    raster.fillRect(DevRect{0, 0, 200, 200}, rgb(255, 255, 255));
    solid->DrawPreview(1000, &raster, 0, 0, 200, 200);
    ASSERT_NE(raster.surface(), nullptr);
    EXPECT_EQ(raster.surface()->pixel(80, 150) & 0xFFFFFF, rgb(255, 0, 0));
    EXPECT_EQ(raster.surface()->pixel(80, 140) & 0xFFFFFF, rgb(255, 255, 255));
    EXPECT_EQ(raster.surface()->pixel(170, 150) & 0xFFFFFF, rgb(255, 255, 255));
    delete d;
    delete solid;
}

// Filled, a group's closed lines make one region under the even-odd rule: an outline
// inside another is a hole (a glyph's counter, the light ring of a symbol), while a
// line of its own and a line of another colour fill as before.
TEST(GGroup, FilledDrawingLeavesOutlinesInsideOutlinesLight)
{
    const uint32_t ink = rgb(0, 0, 0), red = rgb(255, 0, 0), white = rgb(255, 255, 255);
    GGroup group;
    // ASSERT_TRUE needs a function returning void and leaves only this lambda, so a failed AddTail
    // is recorded while the test goes on. Once added, the line belongs to the group.
    auto square = [&](double a, double b, uint32_t color) {
        GLine* l = MakeLine({{a, a}, {b, a}, {b, b}, {a, b}, {a, a}});
        l->SetClosed(1);
        l->SetColor(color);
        l->SetLayerId(1);
        ASSERT_TRUE(group.AddTail(l));
    };
    square(10, 190, ink);    // ring from 10 to 50 ...
    square(50, 150, ink);    // ... around a light hole ...
    square(80, 120, ink);    // ... with a dark island in it
    square(200, 240, red);   // apart, another colour
    square(215, 225, ink);   // inside the red square, but a colour of its own
    RasterDrawContext raster(260, 260);
    raster.fillRect(DevRect{0, 0, 260, 260}, white);
    group.Draw(1.0, &raster, &raster, nullptr, GVector(0, 0), 0, 0, 0, 0, 1);
    struct Probe {
        int x, y;
        uint32_t color;
    };
    // The probe at 65 lies inside two ink outlines and stays light; the one at 100 lies inside
    // three and is dark. 205 is inside the red square only, and 220 is inside red and one ink
    // outline, which are counted separately because their colours differ.
    const Probe probes[] = {{30, 100, ink}, {65, 100, white}, {100, 100, ink}, {170, 170, ink},
                            {205, 205, red}, {220, 220, ink}, {5, 5, white}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(raster.surface()->pixel(p.x, p.y) & 0xFFFFFF, p.color);
    }
}

TEST(GLine, FarAwayDrawingStaysInBounds)
{
    // These coordinates are far beyond a 32-bit device position, and the size label makes the
    // drawing work with the huge length as well.
    GLine* l = MakeLine({{-1e300, -1e300}, {1e300, 1e300}});
    l->SetSizeLabelSwitch(1);
    RecordingDrawContext rec(100, 100);
    l->DrawPreview(1000, &rec, 0, 0, 100, 100); // must neither crash nor overflow
    for (const DrawCall& c : rec.calls())
        for (int32_t v : c.args)
            EXPECT_LE(std::abs(int64_t(v)), int64_t(1) << 31);
    delete l;
}

TEST(GEllipse, DefaultsAndRecord)
{
    GEllipse e;
    EXPECT_TRUE(e.IsClosed());
    // The default sweep starts at 45 degrees and ends a full turn later, at 405, which is why the
    // ellipse counts as closed.
    EXPECT_DOUBLE_EQ(e.Begin(), kPi / 4);
    EXPECT_DOUBLE_EQ(e.End(), 2.25 * kPi);
    auto rec = Record(e);
    ASSERT_EQ(rec.size(), 2504u);
    GEllipse* back = GEllipse::FromFlat(rec.data(), 2504);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    delete back;
    struct Case { double a, b, e; uint32_t deasil; bool closed; double end; };
    // A radius of 0 is raised to 0.01. An end within a small tolerance of a full turn snaps to it
    // and closes the ellipse; an end before the begin is moved on by a turn, from -1 to about
    // 5.28.
    const Case cases[] = {{0.0, 0, 2 * kPi + 0.00005, 0, true, 2 * kPi}, {0.0, 1.0, -1.0, 0, false, 2 * kPi - 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> r = rec;
        std::memcpy(r.data() + 2456, &c.a, 8);
        std::memcpy(r.data() + 2480, &c.b, 8);
        std::memcpy(r.data() + 2488, &c.e, 8);
        GEllipse* g = GEllipse::FromFlat(r.data(), 2504);
        EXPECT_DOUBLE_EQ(g->RadiusA(), 0.01);
        EXPECT_EQ(g->IsClosed() != 0, c.closed);
        EXPECT_NEAR(g->End(), c.end, 1e-12);
        delete g;
    }
}

TEST(GEllipse, SetArcRules)
{
    struct Case { double a1, a2; uint32_t deasil; double begin, end; bool closed; };
    const Case cases[] = {
        {2.0, 1.0, 0, 1.0, 2.0, false},           {2.0, 1.0, 1, 2.0, 1.0, false},
        {1.0, 1.0, 0, 1.0, 1.0 + 2 * kPi, true},  {1.0, 1.0, 1, 1.0, 1.0 - 2 * kPi, true},
        {0.0, 2.25 * kPi, 0, 0.0, kPi / 4, false}, {kPi / 4, 2.25 * kPi, 0, kPi / 4, 2.25 * kPi, true},
    };
    for (const Case& c : cases) {
        GEllipse e;
        ArcParams p;
        InitArcParams(&p);
        p.radius_a = p.radius_b = 10;
        p.angle1 = c.a1;
        p.angle2 = c.a2;
        p.deasil = c.deasil;
        e.SetArc(p);
        EXPECT_NEAR(e.Begin(), c.begin, 1e-9);
        EXPECT_NEAR(e.End(), c.end, 1e-3);
        EXPECT_EQ(e.IsClosed() != 0, c.closed);
    }
}

TEST(GEllipse, HugeSweepIsReducedAtOnce)
{
    GEllipse e;
    ArcParams p;
    InitArcParams(&p);
    p.radius_a = p.radius_b = 10;
    p.angle1 = 0.0;
    p.angle2 = 1e15; // without reduction: about 1.6e14 loop steps
    e.SetArc(p);
    EXPECT_GE(e.End(), e.Begin());
    EXPECT_LE(e.End(), e.Begin() + 2 * kPi);
    EXPECT_FALSE(e.IsClosed());
    p.deasil = 1;
    // At this size adding 2 pi does not change a double at all, so reducing the angle turn by turn
    // would never end.
    p.angle1 = -1e300;
    p.angle2 = 0.0;
    e.SetArc(p);
    EXPECT_TRUE(std::isfinite(e.End()));
    GGroup g;
    e.SetLayerId(0);
    // A sweep that had kept its size would ask for an enormous number of points here.
    e.Explode(&g, nullptr, ExplodeMode::Flatten); // bounded work
}

TEST(GEllipse, TransformsAreExact)
{
    for (int op = 0; op < 5; ++op) {
        GEllipse e;
        ArcParams p;
        InitArcParams(&p);
        p.center = GPoint(100, 50);
        p.radius_a = 40;
        p.radius_b = 15;
        p.rotate = 0.3;
        p.angle1 = 0.5;
        p.angle2 = 2.0;
        e.SetArc(p);
        // The ends are taken before the transform and mapped by plain formulas, apart from the
        // class. The ends of the transformed arc must agree with them, in the same order.
        GPoint S, E;
        e.PointAtAngle(e.Begin(), S);
        e.PointAtAngle(e.End(), E);
        auto map = [&](GPoint q) {
            switch (op) {
            case 0: return GPoint(q.x + 7, q.y - 3);
            case 1: { double c = std::cos(0.7), s = std::sin(0.7); return GPoint(c * q.x - s * q.y, s * q.x + c * q.y); }
            case 2: return GPoint(q.x + q.y * 0.4, q.y);
            case 3: return GPoint(-2 * q.x, 0.5 * q.y);
            default: return GPoint(q.x, -q.y);
            }
        };
        switch (op) {
        case 0: e.Move(7, -3, 0); break;
        case 1: { double a = 0.7; e.Rotate(GPoint(0, 0), a); break; }
        case 2: e.Shear(GPoint(0, 0), 0.4, 0); break;
        // Factors of opposite sign flip the direction of the sweep as well as stretching the
        // ellipse.
        case 3: e.Scale(GPoint(0, 0), -2, 0.5); break;
        default: e.Mirror(GPoint(0, 0), GPoint(1, 0)); break;
        }
        GPoint S2, E2;
        e.PointAtAngle(e.Begin(), S2);
        e.PointAtAngle(e.End(), E2);
        EXPECT_NEAR(S2.x, map(S).x, 1e-6) << op;
        EXPECT_NEAR(S2.y, map(S).y, 1e-6) << op;
        EXPECT_NEAR(E2.x, map(E).x, 1e-6) << op;
        EXPECT_NEAR(E2.y, map(E).y, 1e-6) << op;
        // Mapped points of the original outline lie on the new ellipse.
        GEllipse orig;
        orig.SetArc(p);
        // Twelve points, 30 degrees apart, cover the whole ellipse and not just the arc, so a
        // wrong axis or radius shows even where the two ends happen to fit.
        for (int i = 0; i < 12; ++i) {
            GPoint q;
            orig.PointAtAngle(i * kPi / 6, q);
            GPoint m = map(q);
            EXPECT_NEAR(EllipseResidual(e, m.x, m.y), 1.0, 1e-9) << op;
        }
    }
    GEllipse mirrored;
    ArcParams p;
    InitArcParams(&p);
    p.radius_a = 40;
    p.radius_b = 15;
    p.rotate = 0.3;
    p.angle1 = 0.5;
    p.angle2 = 1.5;
    mirrored.SetArc(p);
    // Mirroring in the x axis negates the angles, which are then brought into one turn: -0.3
    // becomes 2 pi - 0.3. The sweep now runs the other way, so deasil changes to 1.
    mirrored.Mirror(GPoint(0, 0), GPoint(1, 0));
    EXPECT_NEAR(mirrored.RotateAngle(), 2 * kPi - 0.3, 1e-12);
    EXPECT_NEAR(mirrored.Begin(), 2 * kPi - 0.5, 1e-12);
    EXPECT_NEAR(mirrored.End(), 2 * kPi - 1.5, 1e-12);
    EXPECT_EQ(mirrored.Deasil(), 1u);
    GEllipse circle;
    InitArcParams(&p);
    p.radius_a = p.radius_b = 10;
    circle.SetArc(p);
    circle.Scale(GPoint(0, 0), 2, 2);
    EXPECT_DOUBLE_EQ(circle.RadiusA(), 20);
    EXPECT_DOUBLE_EQ(circle.RotateAngle(), kPi / 2);
}

TEST(GEllipse, ExplodeWithinToleranceAndBounds)
{
    // Runs once for the full ellipse and once for an open arc; without given angles the defaults
    // yield a closed one.
    for (bool arc : {false, true}) {
        GEllipse e;
        ArcParams p;
        InitArcParams(&p);
        p.center = GPoint(500, -200);
        p.radius_a = 3000;
        p.radius_b = 1200;
        p.rotate = 0.4;
        if (arc) {
            p.angle1 = 0.2;
            p.angle2 = 2.9;
        }
        e.SetArc(p);
        e.SetLayerId(1);
        GGroup target;
        e.Explode(&target, nullptr, ExplodeMode::Flatten);
        ASSERT_EQ(target.CountMembers(false), 1u);
        GLine* l = dynamic_cast<GLine*>(*target.GetLayerBucket(1)->GetHeadPosition());
        auto v = l->Vertices();
        ASSERT_GT(v.size(), 3u);
        // Every point on the true curve; every chord within the unit of it.
        for (auto& q : v)
            EXPECT_NEAR(EllipseResidual(e, q.x, q.y), 1.0, 1e-9);
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            double mx = (v[i].x + v[i + 1].x) / 2, my = (v[i].y + v[i + 1].y) / 2;
            double rs = EllipseResidual(e, mx, my);
            // The root of the residual is the midpoint's share of the way from the centre to the
            // curve. The rest, times the short radius 1200, is the gap, exact along the short
            // axis, and it must stay within 50.
            EXPECT_LE((1 - std::sqrt(rs)) * 1200, 50.0 + 1e-6);
        }
        GPoint S, E;
        e.PointAtAngle(e.Begin(), S);
        e.PointAtAngle(e.End(), E);
        // The ends are compared far more tightly than the chords, since an arc has to join its
        // neighbours without a gap.
        EXPECT_NEAR(v.front().x, S.x, 1e-9);
        EXPECT_NEAR(v.front().y, S.y, 1e-9);
        EXPECT_NEAR(v.back().x, E.x, 1e-9);
        EXPECT_NEAR(v.back().y, E.y, 1e-9);
        EXPECT_EQ(l->IsClosed() != 0, !arc);
    }
    GEllipse c;
    ArcParams p;
    InitArcParams(&p);
    p.radius_a = p.radius_b = 10;
    c.SetArc(p);
    GBox b;
    c.GetBoundRect(b);
    EXPECT_EQ(b.max.x, 10);
    EXPECT_EQ(c.GetGeometry() != nullptr, true);
}

TEST(GEllipse, HitTestOutsideSweepMisses)
{
    GEllipse e;
    ArcParams p;
    InitArcParams(&p);
    p.radius_a = p.radius_b = 100;
    p.angle1 = 0;
    p.angle2 = kPi / 2;
    e.SetArc(p);
    double tol = 2;
    uint32_t flags = 1;
    // The point lies on the full circle, at 270 degrees, but the arc covers only 0 to 90. The miss
    // clears the flags, so they are set again before the next query.
    EXPECT_EQ(e.HitTest(GPoint(0, -100), tol, flags, nullptr), 0);
    EXPECT_EQ(flags, 0u);
    flags = 1;
    // 45 degrees, in the middle of the sweep and on the circle. The caller may pass null when it
    // does not need the point that was hit.
    EXPECT_EQ(e.HitTest(GPoint(70.7107, 70.7107), tol, flags, nullptr), 1);
}

TEST(GBezier, RecordFlattenAndTransforms)
{
    GBezier b;
    // 2432 bytes without points and 32 for each, so three points give 2528, with the count at
    // 2424.
    EXPECT_EQ(Record(b).size(), 2432u);
    for (auto xy : {std::pair<double, double>{0, 0}, {1000, 1000}, {2000, 0}})
        b.AddPoint(new GPoint(xy.first, xy.second));
    auto rec = Record(b);
    ASSERT_EQ(rec.size(), 2528u);
    GBezier* back = GBezier::FromFlat(rec.data(), uint32_t(rec.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    delete back;
    std::vector<uint8_t> bad = rec;
    // This count times 32 is 2^33, which is zero in 32 bits, so a product kept that narrow would
    // look small.
    uint32_t n = 0x10000000;
    std::memcpy(bad.data() + 2424, &n, 4);
    EXPECT_EQ(GBezier::FromFlat(bad.data(), uint32_t(bad.size())), nullptr);

    GLine* l = b.GeneratedLine();
    ASSERT_NE(l, nullptr);
    // Three control points give 17 line points, that is 16 steps, and the last must lie exactly on
    // the final control point.
    EXPECT_EQ(l->GetPointCount(), 17u);
    EXPECT_EQ((*l->GetLastPoint())->x, 2000);
    GPoint mark;
    b.GetMarkPoint(mark);
    b.Mirror(GPoint(1, 1), GPoint(2, 3));
    auto v = b.Vertices();
    EXPECT_NEAR(v[0].x, 0 * 0 + (2 * 2 * 0 + 2 * 4 * 1 - 2 * 2 * 1) / 5.0, 1e9);
    // A single point is enough to check the mirror formula; the expected place is the same (0.2,
    // 0.4) as for the line above.
    GBezier one;
    one.AddPoint(new GPoint(1, 0));
    one.Mirror(GPoint(1, 1), GPoint(2, 3));
    EXPECT_NEAR(one.Vertices()[0].x, 0.2, 1e-12);
    EXPECT_NEAR(one.Vertices()[0].y, 0.4, 1e-12);
}

TEST(GBezier, ExplodeWithinToleranceAndExactEnds)
{
    GBezier b;
    b.SetLayerId(2);
    std::vector<std::pair<double, double>> pts = {{0, 0}, {5000, 8000}, {12000, -3000}, {20000, 4000}};
    for (auto& p : pts)
        b.AddPoint(new GPoint(p.first, p.second));
    GGroup target;
    b.Explode(&target, nullptr, ExplodeMode::Flatten);
    GLine* l = dynamic_cast<GLine*>(*target.GetLayerBucket(2)->GetHeadPosition());
    ASSERT_NE(l, nullptr);
    auto v = l->Vertices();
    // Compared for equality, not within a tolerance: the first and last control points must be
    // carried over without rounding.
    EXPECT_EQ(v.front().x, 0);
    EXPECT_EQ(v.back().x, 20000);
    EXPECT_EQ(v.back().y, 4000);
    // Dense reference of the same curve: each produced chord stays near it.
    std::vector<ShapeVertex> src;
    for (auto& p : pts)
        src.emplace_back(p.first, p.second);
    // Flattened with a tolerance of 0.01, the reference is dense enough to measure to its vertices
    // alone. Each chord's midpoint has to lie within 50 of one of them.
    std::vector<ShapeVertex> fine = BezierGeometry::Flatten(src, false, 0.01);
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        double mx = (v[i].x + v[i + 1].x) / 2, my = (v[i].y + v[i + 1].y) / 2;
        double best = 1e300;
        for (auto& f : fine)
            best = std::fmin(best, std::hypot(f.x - mx, f.y - my));
        EXPECT_LE(best, 50.0);
    }
}
