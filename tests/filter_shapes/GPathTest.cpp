/*
 * Tests how a GGPath built from straight and arc elements is turned into an outline, saved and
 * reloaded, given a new start, transformed, fitted with leads and hit-tested. Small helpers build
 * the elements, the tests add them in drawing order, and the results are checked as outline
 * points, element values or record bytes. Expected numbers come from plain geometry, often a
 * circle of radius 1000 or a square of side 1000. Consecutive elements must meet end to start,
 * since a path's order is what makes it continuous or closed.
 */
#include "CompoundTestUtil.h"
#include "filter/shapes/GGPath.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctest;

namespace {
// The tests hand the new element straight to AddElement and never delete it themselves.
PathElement* Segment(double x0, double y0, double x1, double y1, uint32_t type = 1)
{
    auto* e = new PathElement{};
    e->type = type;
    e->start_x = x0;
    e->start_y = y0;
    e->end_x = x1;
    e->end_y = y1;
    return e;
}

// The angles are not stored: they only place the two end points, so centre, radius and ends agree.
// Arc(0, 0, 10, 0, kPi / 2, 1) runs from (10, 0) to (0, 10). Equal angles give identical ends,
// which is how the tests describe a full circle.
PathElement* Arc(double cx, double cy, double r, double a0, double a1, uint8_t ccw, uint32_t type = 0)
{
    auto* e = new PathElement{};
    e->type = type;
    e->direction = ccw;
    e->center_x = cx;
    e->center_y = cy;
    e->radius = r;
    e->start_x = cx + r * std::cos(a0);
    e->start_y = cy + r * std::sin(a0);
    e->end_x = cx + r * std::cos(a1);
    e->end_y = cy + r * std::sin(a1);
    return e;
}

// Runs counter-clockwise, each side starting exactly where the one before ended and the last
// returning to (0, 0), so the path counts as closed. The tests on start and leads rely on this
// order.
std::unique_ptr<GGPath> SquarePath()
{
    auto p = std::make_unique<GGPath>();
    p->SetLayerId(0);
    p->AddElement(Segment(0, 0, 1000, 0));
    p->AddElement(Segment(1000, 0, 1000, 1000));
    p->AddElement(Segment(1000, 1000, 0, 1000));
    p->AddElement(Segment(0, 1000, 0, 0));
    return p;
}

// The tolerance applies to each axis separately, not to the distance, and z is ignored. A NaN
// coordinate fails, because comparing it with eps is false.
bool Near(const GPoint& p, double x, double y, double eps = 1e-6)
{
    return std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps;
}
} // namespace

TEST(GGPath, FullCircleClosesOnItsStart)
{
    GGPath p;
    p.SetLayerId(0);
    // Both angles are 0, so start and end coincide; the arc must be read as a whole turn and not
    // as one of no length.
    p.AddElement(Arc(0, 0, 1000, 0, 0, 1, 4));
    auto pts = Points(OutlineOf(p));
    const double step = std::asin(0.05);
    // asin(0.05) is about 0.05002, and 2 pi divided by it about 125.6, so 126 steps are needed,
    // the last one shorter. The start is repeated at the end, which makes 127 points.
    ASSERT_EQ(pts.size(), size_t(std::ceil(2 * kPi / step)) + 1);
    EXPECT_TRUE(Near(pts.front(), 1000, 0));
    EXPECT_TRUE(Near(pts.back(), 1000, 0));
    EXPECT_NEAR(std::atan2(pts[1].y, pts[1].x), step, 1e-12);
    for (const GPoint& q : pts)
        EXPECT_NEAR(std::hypot(q.x, q.y), 1000, 1e-6);
}

TEST(GGPath, ArcSteps)
{
    {   // A quarter arc of radius 10 (length 15.7) gives only its end point.
        GGPath p;
        p.SetLayerId(0);
        p.AddElement(Arc(0, 0, 10, 0, kPi / 2, 1));
        auto pts = Points(OutlineOf(p));
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_TRUE(Near(pts[0], 0, 10));
    }
    {   // Radius 100, unit 200: 10 degree steps, but a 20 degree arc is cut in fifths.
        // The expected value is pi / 18. Here 200 / 100 = 2 lies outside the domain of the
        // arcsine, so the step cannot follow the rule seen on the full circle.
        EXPECT_DOUBLE_EQ(GGPath::ArcStep(200, 100, 1.0), 0.17453292519943295);
        GGPath p;
        p.SetLayerId(0);
        p.SetUnit(200);
        const double a = 20 * kPi / 180;
        p.AddElement(Arc(0, 0, 100, 0, a, 1));
        auto pts = Points(OutlineOf(p));
        // The points lie at 0, 4, 8, 12 and 16 degrees plus the end at 20; steps of 10 degrees
        // would have given just three.
        ASSERT_EQ(pts.size(), 6u);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(std::atan2(pts[k].y, pts[k].x), k * a / 5, 1e-9) << k;
        EXPECT_TRUE(Near(pts[5], 100 * std::cos(a), 100 * std::sin(a)));
    }
    {   // A clockwise arc walks downwards in angle.
        GGPath p;
        p.SetLayerId(0);
        p.AddElement(Arc(0, 0, 1000, kPi / 2, 0, 0));
        auto pts = Points(OutlineOf(p));
        ASSERT_GT(pts.size(), 3u);
        EXPECT_TRUE(Near(pts.front(), 0, 1000));
        EXPECT_TRUE(Near(pts.back(), 1000, 0));
        // A walk the wrong way round would also begin at (0, 1000) and finish at (1000, 0), but
        // its second point would have a negative x.
        EXPECT_GT(pts[1].x, 0);
    }
    // The comparison is false for NaN as well as for 0, so this asks for a step that an outline
    // can really advance by.
    EXPECT_GT(GGPath::ArcStep(std::nan(""), 100, 1.0), 0.0);
    EXPECT_GT(GGPath::ArcStep(50, std::nan(""), std::nan("")), 0.0);
}

TEST(GGPath, RecordRoundTripAndCountCheck)
{
    GGPath p;
    p.SetLayerId(0);
    p.AddElement(Segment(0, 0, 100, 0, 3));
    p.AddElement(Arc(100, 100, 100, -kPi / 2, 0, 1));
    p.AddElement(Arc(0, 0, 50, 0, 0, 0, 5));
    LeadParams lp;
    InitLeadParams(&lp);
    lp.tail_lead = 1;
    lp.tail_lead_length = 321;
    lp.lead_method = 1;
    lp.head_lead_redius = 17;
    p.SetLeadParams(lp);
    auto rec = Record(p);
    // The size is 2568 bytes for a path without elements plus 64 for each of the three: 2568 + 192
    // = 2760.
    ASSERT_TRUE(HeadIs(rec, 20, 2760));
    EXPECT_EQ(U32At(rec, 2552), 3u);
    EXPECT_EQ(U32At(rec, 2460), 1u);
    EXPECT_EQ(F64At(rec, 2448), 321.0);
    EXPECT_EQ(U32At(rec, 2476), 1u);
    EXPECT_EQ(F64At(rec, 2504), 17.0);
    // Elements start at 2560 and are 64 bytes apart. Within one, the direction is at offset 0, the
    // type at 4 and the radius at 56; the next two checks read the second element.
    EXPECT_EQ(U32At(rec, 2560 + 4), 3u);
    EXPECT_EQ(rec[2560 + 64], 1);
    EXPECT_EQ(F64At(rec, 2560 + 64 + 56), 100.0);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FirstDifference(Record(*back), rec), -1);
    auto els = static_cast<GGPath*>(back)->ElementValues();
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[2].type, 5u);
    delete back;
    // The count must match the record's size exactly, so one too few and one too many are both
    // refused. 0x04000000 times 64 is 2^32, which would wrap to 0 in 32-bit arithmetic and slip
    // past a careless size check.
    for (uint32_t n : {2u, 4u, 0xFFFFFFFFu, 0x04000000u}) {
        auto r = rec;
        PutU32At(r, 2552, n);
        EXPECT_EQ(FromRecord(r), nullptr) << n;
    }
    GGPath empty;
    EXPECT_EQ(Record(empty).size(), 2568u);
}

TEST(GGPath, StartNearOnAClosedSquare)
{
    auto p = SquarePath();
    // The nearest corner is (1000, 1000), about 14 away. The elements are rotated, not reversed:
    // third, fourth, first, second.
    p->SetStartNear(GPoint(1010, 990));   // near the start of the third element
    auto els = p->ElementValues();
    ASSERT_EQ(els.size(), 4u);
    EXPECT_EQ(els[0].start_x, 1000.0);
    EXPECT_EQ(els[0].start_y, 1000.0);
    EXPECT_EQ(els[3].start_x, 1000.0);   // the old second element comes last
    p = SquarePath();
    // That corner, (0, 1000), is also where the fourth element starts, so the fourth becomes the
    // first.
    p->SetStartNear(GPoint(10, 1010));    // near the end of the third element
    els = p->ElementValues();
    EXPECT_EQ(els[0].start_x, 0.0);
    EXPECT_EQ(els[0].start_y, 1000.0);
    // An open path keeps its order.
    GGPath open;
    open.SetLayerId(0);
    open.AddElement(Segment(0, 0, 1000, 0));
    open.AddElement(Segment(1000, 0, 1000, 1000));
    // The point lies exactly on the path's far end, yet rotating the elements would leave a gap
    // between (1000, 1000) and (0, 0).
    open.SetStartNear(GPoint(1000, 1000));
    EXPECT_EQ(open.ElementValues()[0].start_x, 0.0);
}

TEST(GGPath, TransformsAndBounds)
{
    auto p = SquarePath();
    auto before = p->ElementValues();
    p->Shear(GPoint(), 0.5, 0);
    p->Mirror(GPoint(0, 0), GPoint(0, 1));
    p->Scale(GPoint(), 2, 2);
    auto after = p->ElementValues();
    // Shear, Mirror and Scale must leave the elements untouched to the last byte, whereas Move and
    // Rotate below do change them.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof(PathElement)), 0);
    p->Move(10, 20, 0);
    GBox b;
    p->GetBoundRect(b);
    EXPECT_TRUE(Near(b.min, 10, 20));
    EXPECT_TRUE(Near(b.max, 1010, 1020));
    EXPECT_TRUE(Near(p->CenterPoint(), 510, 520));
    // The turn is about the moved square's lower left corner, so (1010, 20) goes to (10, 1020) and
    // (10, 1020) to (-990, 20).
    p->Rotate(GPoint(10, 20), kPi / 2);
    p->GetBoundRect(b);
    EXPECT_TRUE(Near(b.min, -990, 20, 1e-6));
    EXPECT_NEAR(p->ElementValues()[0].end_y, 1020, 1e-9);
}

TEST(GGPath, LeadsJoinTheOutline)
{
    for (uint32_t method : {0u, 1u}) {
        auto p = SquarePath();
        LeadParams lp;
        InitLeadParams(&lp);
        lp.head_lead = lp.tail_lead = 1;
        lp.head_lead_length = lp.tail_lead_length = 200;
        lp.lead_method = method;
        p->SetLeadParams(lp);
        GLine* l = OutlineOf(*p);
        ASSERT_NE(l, nullptr);
        // The square itself is closed, but the outline now begins at the free end of one lead and
        // finishes at that of the other.
        EXPECT_FALSE(l->IsClosed());
        SPointList* in = p->LeadInPoints();
        SPointList* out = p->LeadOutPoints();
        ASSERT_TRUE(in && !in->IsEmpty());
        ASSERT_TRUE(out && !out->IsEmpty());
        auto pts = Points(l);
        EXPECT_TRUE(Near(pts.front(), in->GetHeadPosition()->x, in->GetHeadPosition()->y));
        EXPECT_TRUE(Near(pts.back(), out->GetTailPosition()->x, out->GetTailPosition()->y));
        const GPoint& s = pts.front();
        const bool inside = s.x > 0 && s.x < 1000 && s.y > 0 && s.y < 1000;
        EXPECT_EQ(inside, method == 1) << method;
        LeadParams own;
        l->GetLeadParams(own);
        // The leads are already among the outline's points; if the line carried lead settings of
        // its own, they would be applied a second time.
        EXPECT_EQ(own.head_lead, 0u);
        EXPECT_EQ(own.tail_lead, 0u);
    }
}

// Arc leads on the outer and the inner side: each lead is an arc of its radius (its
// points equidistant from one centre), lying off or in the square, joined to the outline.
TEST(GGPath, ArcLeadsInsideAndOutside)
{
    for (uint32_t method : {0u, 1u}) {
        SCOPED_TRACE(method);
        auto p = SquarePath();
        LeadParams lp;
        InitLeadParams(&lp);
        lp.head_lead = lp.tail_lead = 1;
        lp.head_lead_type = lp.tail_lead_type = 1;
        lp.head_lead_length = lp.tail_lead_length = 200;
        lp.head_lead_redius = lp.tail_lead_redius = 150;
        lp.lead_method = method;
        p->SetLeadParams(lp);
        GLine* l = OutlineOf(*p);
        ASSERT_NE(l, nullptr);
        const auto outline = Points(l);
        for (SPointList* lead : {p->LeadInPoints(), p->LeadOutPoints()}) {
            ASSERT_TRUE(lead);
            const bool isIn = lead == p->LeadInPoints();
            std::vector<GPoint> pts;
            for (auto q = lead->GetHeadPosition(); q; q = lead->GetNext(q)) pts.push_back(*q);
            ASSERT_GE(pts.size(), 3u);
            // Leaves at least one outline point beyond the lead at either end, which the index for
            // the neighbouring point below depends on.
            ASSERT_GT(outline.size(), pts.size() + 1);
            // Circle through the first, middle and last point.
            const GPoint& a = pts.front();
            const GPoint& b = pts[pts.size() / 2];
            const GPoint& c = pts.back();
            const double dd = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
            // This is four times the signed area of the triangle a, b, c. It is 0 for points in a
            // row, so a straight lead stops here before the divisions.
            ASSERT_NE(dd, 0.0);
            const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
            const double cx = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / dd;
            const double cy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / dd;
            for (const GPoint& q : pts) EXPECT_NEAR(std::hypot(q.x - cx, q.y - cy), 150, 1.0);
            // The free end lies on the square's side of the edge the lead joins for the
            // inner method, on the other side for the outer one.
            const GPoint& join = isIn ? pts.back() : pts.front();
            // The lead-in fills the outline's first pts.size() places and the lead-out its last,
            // so these indices pick the first point past the join.
            const GPoint& along = isIn ? outline[pts.size()] : outline[outline.size() - pts.size() - 1];
            const GPoint& free = isIn ? pts.front() : pts.back();
            // The cross product's sign tells on which side of the line from join to along a point
            // lies. For the lead-out that line runs backwards, but both factors below then change
            // sign, so their product does not.
            auto side = [&](double x, double y) {
                return (along.x - join.x) * (y - join.y) - (along.y - join.y) * (x - join.x);
            };
            EXPECT_EQ(side(free.x, free.y) * side(500, 500) > 0, method == 1) << (isIn ? "in" : "out");
        }
        EXPECT_TRUE(Near(outline.front(), p->LeadInPoints()->GetHeadPosition()->x, p->LeadInPoints()->GetHeadPosition()->y));
        EXPECT_TRUE(Near(outline.back(), p->LeadOutPoints()->GetTailPosition()->x, p->LeadOutPoints()->GetTailPosition()->y));
    }
}

TEST(GGPath, HitTestWithoutOutline)
{
    GGPath p;
    p.SetLayerId(0);
    p.AddElement(Arc(0, 0, 1000, 0, kPi / 2, 1));
    double t = 5;
    uint32_t flags = 1;
    GPoint out;
    // The point is about 1002 from the centre, 2 off the arc and within the tolerance of 5; out
    // receives the matching point on the arc itself.
    EXPECT_EQ(p.HitTest(GPoint(0.7071 * 1002, 0.7071 * 1002), t, flags, &out), 1);
    EXPECT_EQ(flags, 1u);
    EXPECT_NEAR(std::hypot(out.x, out.y), 1000, 1e-6);
    flags = 1;
    // At about 999.8 from the centre the distance would fit, but the direction of 225 degrees is
    // not between 0 and 90. A miss also clears flags.
    EXPECT_EQ(p.HitTest(GPoint(-707, -707), t, flags, &out), 0);   // outside the sweep
    EXPECT_EQ(flags, 0u);
    flags = 4;
    EXPECT_EQ(p.HitTest(GPoint(1001, 0), t, flags, &out), 1);       // the start point
    EXPECT_EQ(out.x, 0.0);
}
