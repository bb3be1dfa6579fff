/*
 * Tests GMix, a shape that joins several members into one path and can put a lead before and after
 * it. Lines and circles are added as members, lead settings are stored with SetMixParams, and the
 * leads are then checked through FirstItem and LastItem, the end points, the bounds and the
 * adjusted settings read back. Other tests cover the record format, the empty mix, exploding into
 * flat lines and transforms. The last one checks small helpers for plane geometry and for drawing
 * a dragged vertex.
 */
#include "CompoundTestUtil.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GMix.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctest;

namespace {
// Only the first point gets z0; the others have z = 0. The test on moving the start uses this to
// mark a starting point.
GLine* Line(std::initializer_list<std::pair<double, double>> pts, double z0 = 0)
{
    GLine* l = new GLine();
    bool first = true;
    for (auto& p : pts) {
        l->AddPoint(new GPoint(p.first, p.second, first ? z0 : 0.0));
        first = false;
    }
    return l;
}

// The two angles are a whole turn apart, not equal, which makes the arc a full circle starting at
// begin.
GEllipse* Circle(double r, double begin = 0, uint32_t deasil = 0)
{
    auto* e = new GEllipse();
    ArcParams ap;
    InitArcParams(&ap);
    ap.center = GPoint(0, 0);
    ap.radius_a = ap.radius_b = r;
    ap.angle1 = begin;
    ap.angle2 = begin + 2 * kPi;
    ap.deasil = deasil;
    e->SetArc(ap);
    return e;
}

// Head and tail get the same values. In the tests below method 0 puts the leads outside and 1
// inside; type 0 is straight and 1 an arc. For an arc the length is measured along the curve, so
// 1000 * kPi / 2 with radius 1000 is a quarter circle.
LeadParams Leads(uint32_t method, uint32_t type, double length, double radius = 0, double angle = 0)
{
    LeadParams p;
    InitLeadParams(&p);
    p.head_lead = p.tail_lead = 1;
    p.head_lead_type = p.tail_lead_type = type;
    p.head_lead_length = p.tail_lead_length = length;
    p.head_lead_redius = p.tail_lead_redius = radius;
    p.head_lead_angle = p.tail_lead_angle = angle;
    p.lead_method = method;
    return p;
}

// Straight leads are lines and arc leads are ellipses, of which only the two ends are returned, so
// both kinds give two points. A null pointer fails both casts and gives an empty list, which the
// size checks catch.
std::vector<GPoint> LeadPoints(GGraph* lead)
{
    if (auto* l = dynamic_cast<GLine*>(lead))
        return Points(l);
    if (auto* e = dynamic_cast<GEllipse*>(lead)) {
        GPoint s, t;
        e->GetEndPoints(s, t);
        return {s, t};
    }
    return {};
}

bool Near(const GPoint& p, double x, double y, double eps = 1e-6)
{
    return std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps;
}

// Counter-clockwise and closed by repeating (0, 0), so it has five points. The first segment
// leaves the start along +x and the last comes back to it along -y.
GLine* Square() { return Line({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}); }
} // namespace

TEST(GMix, RecordRoundTripWithMembers)
{
    GMix mix;
    mix.AddMember(Line({{0, 0}, {1000, 0}, {1000, 500}}));
    mix.AddMember(Circle(300));
    mix.SetMixParams(Leads(1, 0, 250, 0, 0.5));
    mix.SetMixGroupMode(0);
    auto rec = Record(mix);
    const uint32_t lineSize = 2600 + 3 * 32;
    // The members follow one another from offset 2520: the line takes 2600 + 3 * 32 = 2696 bytes
    // and the circle 2504, 7720 in all. Each member opens with a head of its own, its type at
    // offset 4 and its size at 8.
    ASSERT_TRUE(HeadIs(rec, 19, 2520 + lineSize + 2504));
    EXPECT_EQ(U32At(rec, 2436), 1u);            // head_lead
    EXPECT_EQ(F64At(rec, 2456), 250.0);         // head_lead_length
    EXPECT_EQ(F64At(rec, 2488), 0.5);           // head_lead_angle
    EXPECT_EQ(U32At(rec, 2508), 1u);            // lead_method
    EXPECT_EQ(U32At(rec, 2520 + 4), 11u);       // first member: a line
    EXPECT_EQ(U32At(rec, 2520 + lineSize + 4), 8u);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FirstDifference(Record(*back), rec), -1);
    EXPECT_EQ(static_cast<GMix*>(back)->Members().GetCount(), 2u);
    delete back;

    // A member of another type ends the members; a size that runs past the record too.
    auto cut = rec;
    PutU32At(cut, 2520 + lineSize + 4, 14);
    back = FromRecord(cut);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<GMix*>(back)->Members().GetCount(), 1u);
    delete back;
    // The circle is the last member and needs exactly 2504 bytes. A size of 0 would never advance,
    // 2503 is one short, 2505 reaches one past the record, and 0xFFFFFFF0 would wrap a 32-bit
    // offset backwards. In each case the line before it is kept.
    for (uint32_t bad : {0u, 12u, 2503u, 2505u, 0xFFFFFFF0u}) {
        cut = rec;
        PutU32At(cut, 2520 + lineSize + 8, bad);
        back = FromRecord(cut);
        ASSERT_NE(back, nullptr) << bad;
        EXPECT_EQ(static_cast<GMix*>(back)->Members().GetCount(), 1u) << bad;
        delete back;
    }
}

TEST(GMix, EmptyMix)
{
    GMix mix;
    GGroup* g = mix.GetGeometry();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CountMembers(false), 0u);
    // Starts with values unlike the expected ones, so the checks show that the call really writes
    // the point.
    GPoint mark(5, 5, 5, 5);
    mix.GetMarkPoint(mark);
    EXPECT_TRUE(Near(mark, 0, 0));
    EXPECT_EQ(mark.strength, 10000u);
    // Without members there are no ends to report, and both points must keep what the caller put
    // in.
    GPoint s(7, 7), e(8, 8);
    mix.GetEndPoints(0, GPoint(), s, e);
    EXPECT_EQ(s.x, 7.0);
    EXPECT_EQ(e.x, 8.0);
    EXPECT_FALSE(mix.Contains(GPoint()));
    GDrill d;
    EXPECT_EQ(mix.Intersects(&d, 0, GVector(), nullptr), 0);
}

TEST(GMix, ArcLengthLimitInParams)
{
    GMix mix;
    LeadParams p = Leads(0, 1, 10000, 1000);
    mix.SetMixParams(p);
    LeadParams got;
    mix.GetMixParams(got);
    // An arc lead may cover at most nine tenths of its circle. The 10000 asked for exceeds 5654.87
    // and is cut when stored; as a straight lead the same length passes, since the radius then
    // sets no limit.
    EXPECT_NEAR(got.head_lead_length, 0.9 * 2 * kPi * 1000, 1e-9);
    EXPECT_NEAR(got.head_lead_length, 5654.87, 0.01);
    p.head_lead_type = 0;
    mix.SetMixParams(p);
    mix.GetMixParams(got);
    EXPECT_EQ(got.head_lead_length, 10000.0);
}

TEST(GMix, FullCircleClosesAndExplodes)
{
    GMix mix;
    mix.AddMember(Circle(3000));
    EXPECT_TRUE(mix.IsClosed());
    GGroup out;
    mix.Explode(&out, nullptr, ExplodeMode::Flatten);
    ASSERT_EQ(out.CountMembers(false), 1u);
    auto pts = Points(dynamic_cast<GLine*>(*out.FirstMember()));
    ASSERT_GT(pts.size(), 8u);
    EXPECT_TRUE(Near(pts.front(), 3000, 0));
    EXPECT_TRUE(Near(pts.back(), 3000, 0));
    for (const GPoint& p : pts)
        EXPECT_NEAR(std::hypot(p.x, p.y), 3000, 1e-6);
    // An open member opens the mix.
    mix.AddMember(Line({{0, 0}, {10, 10}}));
    EXPECT_FALSE(mix.IsClosed());
}

TEST(GMix, GroupModeHasNoLeads)
{
    GMix mix;
    mix.SetLayerId(0);
    mix.AddMember(Line({{0, 0}, {1000, 0}}));
    mix.AddMember(Line({{1000, 0}, {1000, 700}}));
    mix.SetMixParams(Leads(0, 0, 500));
    mix.SetMixGroupMode(1);
    // Lead settings are present, but in group mode only the two members are counted, and the path
    // runs from the first one's start to the last one's end.
    EXPECT_EQ(mix.ProcessCount(), 2u);
    GPoint s, e;
    mix.GetEndPoints(0, GPoint(), s, e);
    EXPECT_TRUE(Near(s, 0, 0));
    EXPECT_TRUE(Near(e, 1000, 700));
}

TEST(GMix, StraightLeadsOnACircle)
{
    {   // Inside, length 7000 on radius 3000: stored as 3000; angle 0 stored as 0.15.
        GMix mix;
        mix.AddMember(Circle(3000));
        mix.SetMixParams(Leads(1, 0, 7000, 0, 0));
        // Head lead, circle and tail lead.
        EXPECT_EQ(mix.ProcessCount(), 3u);
        LeadParams got;
        mix.GetMixParams(got);
        EXPECT_EQ(got.head_lead_length, 3000.0);
        EXPECT_EQ(got.head_lead_angle, 0.15);
    }
    {   // Inside at a right angle: straight towards the centre.
        GMix mix;
        mix.AddMember(Circle(3000));
        // The angle is measured from the tangent, so a right angle points along the radius and the
        // lead runs from 2000 to 3000 on the x axis.
        mix.SetMixParams(Leads(1, 0, 1000, 0, kPi / 2));
        auto pts = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(pts.size(), 2u);
        EXPECT_TRUE(Near(pts[0], 2000, 0));
        EXPECT_TRUE(Near(pts[1], 3000, 0));
        GPoint s, e;
        mix.GetEndPoints(0, GPoint(), s, e);
        EXPECT_TRUE(Near(s, 2000, 0));   // the path starts on its head lead
    }
    {   // Outside at angle 0: along the tangent, behind the counter-clockwise start.
        GMix mix;
        mix.AddMember(Circle(3000));
        mix.SetMixParams(Leads(0, 0, 1000));
        auto pts = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(pts.size(), 2u);
        // At (3000, 0) a counter-clockwise circle heads along +y, so a lead flowing into it begins
        // 1000 below.
        EXPECT_TRUE(Near(pts[0], 3000, -1000));
        EXPECT_TRUE(Near(pts[1], 3000, 0));
    }
}

TEST(GMix, ArcLeadsOnACircle)
{
    {
        GMix mix;
        mix.AddMember(Circle(3000));
        mix.SetMixParams(Leads(1, 1, 1000 * kPi / 2, 1000));
        auto pts = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(pts.size(), 2u);
        // The quarter circle has its centre at (2000, 0) and arrives at (3000, 0) heading along
        // +y, in line with the circle. The outside arc below does the same about (4000, 0).
        EXPECT_TRUE(Near(pts[0], 2000, -1000, 1e-6));
        EXPECT_TRUE(Near(pts[1], 3000, 0, 1e-6));
    }
    {
        GMix mix;
        mix.AddMember(Circle(3000));
        mix.SetMixParams(Leads(0, 1, 1000 * kPi / 2, 1000));
        auto pts = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(pts.size(), 2u);
        EXPECT_TRUE(Near(pts[0], 4000, -1000, 1e-6));
        EXPECT_TRUE(Near(pts[1], 3000, 0, 1e-6));
    }
    {   // An inside arc as large as the circle is no lead.
        GMix mix;
        mix.AddMember(Circle(3000));
        mix.SetMixParams(Leads(1, 1, 1000, 3000));
        // Only the circle itself is left to process.
        EXPECT_EQ(mix.ProcessCount(), 1u);
    }
}

TEST(GMix, LeadsOnAPolyline)
{
    {   // Outside, straight: the first segment extended backwards; the tail the last one forwards.
        GMix mix;
        mix.AddMember(Square());
        mix.SetMixParams(Leads(0, 0, 300));
        auto head = LeadPoints(*mix.FirstItem());
        auto tail = LeadPoints(*mix.LastItem());
        ASSERT_EQ(head.size(), 2u);
        EXPECT_TRUE(Near(head[0], -300, 0));
        EXPECT_TRUE(Near(head[1], 0, 0));
        ASSERT_EQ(tail.size(), 2u);
        EXPECT_TRUE(Near(tail[0], 0, 0));
        EXPECT_TRUE(Near(tail[1], 0, -300));
    }
    {   // Inside, straight at 3pi/4.
        GMix mix;
        mix.AddMember(Square());
        mix.SetMixParams(Leads(1, 0, 200, 0, 3 * kPi / 4));
        auto head = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(head.size(), 2u);
        // The angle turns inwards from the first segment's backward extension: 180 - 135 leaves 45
        // degrees, so both coordinates are 200 / sqrt(2).
        EXPECT_NEAR(head[0].x, 200 / std::sqrt(2.0), 1e-6);
        EXPECT_NEAR(head[0].y, 200 / std::sqrt(2.0), 1e-6);
        EXPECT_TRUE(mix.Members().GetCount() == 1 && (*mix.Members().GetHeadPosition())->Contains(head[0]));
    }
    {   // A lead that would cross the contour is cut 1000 short of the crossing.
        GMix mix;
        mix.AddMember(Square());
        mix.SetMixParams(Leads(1, 0, 3000, 0, 2.0));
        auto head = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(head.size(), 2u);
        const double toEdge = 1000 / std::sin(kPi - 2.0 + kPi / 2 - kPi / 2 + 0);   // y = 1000 along the lead
        LeadParams got;
        mix.GetMixParams(got);
        // The lead ends on (0, 0), so its free end gives its direction whatever length is left
        // after cutting.
        const double dir = std::atan2(head[0].y, head[0].x);
        // The direction is pi - 2, about 1.14, so the lead would meet y = 1000 after some 1099.75.
        // Less 1000, only about 99.75 of the 3000 remains, and the stored setting shows it.
        EXPECT_NEAR(got.head_lead_length, 1000 / std::sin(dir) - 1000, 1e-6);
        EXPECT_LT(head[0].y, 1000.0);
        (void)toEdge;
    }
    {   // Outside, arc: a quarter circle below the first segment, ending on the start.
        GMix mix;
        mix.AddMember(Square());
        mix.SetMixParams(Leads(0, 1, 200 * kPi / 2, 200));
        auto head = LeadPoints(*mix.FirstItem());
        ASSERT_EQ(head.size(), 2u);
        // The arc is centred on (0, -200) and reaches the start heading along +x, like the first
        // segment.
        EXPECT_TRUE(Near(head[0], -200, -200, 1e-6));
        EXPECT_TRUE(Near(head[1], 0, 0, 1e-6));
    }
}

TEST(GMix, StartOfAPolylineMemberMovesToACornerUnlessMarked)
{
    // Starts at its reflex vertex (500, 500).
    auto shape = [](double z0) {
        return Line({{500, 500}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}, {500, 500}}, z0);
    };
    GMix moved;
    moved.AddMember(shape(0));
    moved.SetMixParams(Leads(0, 0, 100));
    // Building the leads changes the member itself: its point list is reordered to begin at
    // another corner.
    moved.BuildLeads();
    auto pts = Points(static_cast<GLine*>(*moved.Members().GetHeadPosition()));
    EXPECT_FALSE(Near(pts.front(), 500, 500));
    GMix kept;
    // The same shape, but z on its first point is not 0; that alone keeps the start where it is.
    kept.AddMember(shape(9000.0));
    kept.SetMixParams(Leads(0, 0, 100));
    kept.BuildLeads();
    pts = Points(static_cast<GLine*>(*kept.Members().GetHeadPosition()));
    EXPECT_TRUE(Near(pts.front(), 500, 500));
}

TEST(GMix, TinyItemsLeftOutOfTheExplosion)
{
    GMix mix;
    mix.SetLayerId(0);
    mix.AddMember(Line({{0, 0}, {30, 30}}));          // within the unit of 50 both ways
    // This line has no height at all, yet it stays because its width exceeds the unit; an item
    // must be small in both directions to be dropped.
    mix.AddMember(Line({{0, 0}, {1000, 0}}));
    GGroup out;
    mix.Explode(&out, nullptr, ExplodeMode::Flatten);
    EXPECT_EQ(out.CountMembers(false), 1u);
}

TEST(GMix, TransformsMoveLeadsWithMembers)
{
    GMix mix;
    mix.SetLayerId(0);
    mix.AddMember(Square());
    mix.SetMixParams(Leads(0, 0, 300));
    GBox before;
    mix.GetBoundRect(before);
    // The bounds include the leads: the head lead begins at (-300, 0) and the tail lead ends at
    // (0, -300).
    EXPECT_NEAR(before.min.x, -300, 1e-9);
    EXPECT_NEAR(before.min.y, -300, 1e-9);
    mix.Move(100, 50, 0);
    GBox after;
    mix.GetBoundRect(after);
    EXPECT_NEAR(after.min.x, -200, 1e-9);
    EXPECT_NEAR(after.max.y, 1050, 1e-9);
    auto head = LeadPoints(*mix.FirstItem());
    EXPECT_TRUE(Near(head[0], -200, 50));
    // Half a turn about the moved start corner takes the lead's free end from 300 left of it to
    // 300 right of it, (400, 50).
    mix.Rotate(GPoint(100, 50), kPi);
    head = LeadPoints(*mix.FirstItem());
    EXPECT_TRUE(Near(head[0], 400, 50, 1e-6));
}

#include "filter/platform/RecordingDrawContext.h"
#include "filter/shapes/DraggedVertex.h"
#include "filter/shapes/Vec2.h"

TEST(MixHelpers, PlaneAndScreenHelpers)
{
    GPoint p(10, 0);
    Vec2::RotateAbout(p, GPoint(0, 0), kPi / 2);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 10, 1e-12);
    const GPoint f = Vec2::FootOnLine(GPoint(3, 5), GPoint(0, 0), GPoint(10, 0));
    EXPECT_TRUE(Near(f, 3, 0));
    // Both points of the line coincide, so it has no direction to drop a perpendicular on. The
    // result is the first of them, with its z and strength.
    const GPoint same = Vec2::FootOnLine(GPoint(3, 5), GPoint(1, 1, 2, 7), GPoint(1, 1));
    EXPECT_EQ(same.z, 2.0);
    EXPECT_EQ(same.strength, 7u);
    GPoint v(0, 5);
    // Also scales v to length 1 in place, and returns the normal on its right-hand side.
    const GPoint n = Vec2::UnitNormal(v);
    EXPECT_TRUE(Near(v, 0, 1));
    EXPECT_TRUE(Near(n, 1, 0));
    EXPECT_EQ(Vec2::IsCounterClockwise(GPoint(0, 0), GPoint(1, 0), GPoint(0, 1)), 1);
    EXPECT_EQ(Vec2::IsCounterClockwise(GPoint(0, 0), GPoint(0, 1), GPoint(1, 0)), 0);

    const ScreenPoint s = ModelToScreen(GPoint(2500, -1999), 2000, ScreenPoint{10, 100, 0});
    EXPECT_EQ(s.x, 5010);   // trunc(2000 * 2500 / 1000) + 10
    EXPECT_EQ(s.y, 4098);   // 100 - trunc(2000 * -1999 / 1000)

    // Dragging the first point of a closed polyline: from the point before the last, to the second.
    std::unique_ptr<GLine> sq(Square());
    drawfilter::platform::RecordingDrawContext dc(100, 100);
    // The closed square repeats its first point at the end, so the neighbour before it is (0,
    // 1000), drawn at (0, -1000) because screen y grows downwards. The drag position (3, 4) is
    // already in screen units and is not scaled.
    DrawDraggedVertex(*sq, 1000, &dc, GPoint(0, 0), nullptr, nullptr, ScreenPoint{0, 0, 0}, 3, 4);
    auto moves = dc.callsOf(drawfilter::platform::DrawOp::MoveTo);
    auto lines = dc.callsOf(drawfilter::platform::DrawOp::LineTo);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(moves[0].args, (std::vector<int32_t>{0, -1000}));
    EXPECT_EQ(lines[0].args, (std::vector<int32_t>{0, -1000, 3, 4}));   // from, to
    EXPECT_EQ(lines[1].args, (std::vector<int32_t>{3, 4, 1000, 0}));
}
