/*
 * Checks the rectangle with sharp, rounded or chamfered corners. Corners 0 to 3 run anticlockwise
 * from the lower left, and nodes 0 to 7 are the points where the corner cuts or arcs meet the
 * sides, two for each corner. Parameters or a record determine both sets, the outline is traced
 * from them beginning at the start node, and transforms move them along. Rect builds a rectangle
 * from width, height and corner settings around a centre, and the tests compare corners, nodes and
 * outline vertices with coordinates worked out by hand.
 */
#include "CompoundTestUtil.h"
#include "filter/shapes/GRectangle.h"
#include "filter/shapes/ShapeTransform.h"

#include <gtest/gtest.h>

using namespace ctest;

namespace {
GRectangle Rect(double w, double h, double r = 0, uint8_t corners = 15, uint32_t chord = 0, GPoint c = GPoint(),
               double unit = 50)
{
    // The unit is set before the parameters, because a radius is accepted or dropped by comparison
    // with it. Bit i of the corner mask stands for corner i, so 15 takes all four.
    GRectangle rc;
    rc.SetLayerId(0);
    rc.SetUnit(unit);
    RectParams p;
    GRectangle::InitRectParams(&p);
    p.center = c;
    p.width = w;
    p.height = h;
    p.radius = r;
    p.EnableCorner = corners;
    p.CircleToLine = chord;
    rc.SetRectParams(p);
    return rc;
}

bool Near(const GPoint& p, double x, double y, double eps = 1e-6)
{
    return std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps;
}

// Whether the outline passes within eps of (x, y) at one of its vertices.
bool HasVertex(const std::vector<GPoint>& pts, double x, double y)
{
    for (const GPoint& p : pts)
        if (Near(p, x, y))
            return true;
    return false;
}
} // namespace

TEST(GRectangle, SharpOutlineAndNodes)
{
    GRectangle r = Rect(400, 200, 0, 15, 0, GPoint(1000, 500));
    // Half the width and height off the centre: 1000 - 200 and 500 - 100. With no radius the nodes
    // fall on their corners, so node 0 equals corner 0, and the outline has four vertices plus the
    // repeated start.
    EXPECT_TRUE(Near(r.Corner(0), 800, 400));
    EXPECT_TRUE(Near(r.Corner(2), 1200, 600));
    EXPECT_TRUE(Near(r.Node(0), 800, 400));
    auto pts = Points(OutlineOf(r));
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_TRUE(Near(pts[0], 800, 400));
    EXPECT_TRUE(Near(pts[1], 1200, 400));
    EXPECT_TRUE(Near(pts[2], 1200, 600));
    EXPECT_TRUE(Near(pts[3], 800, 600));
    EXPECT_TRUE(Near(pts[4], 800, 400));
    GBox b;
    r.GetBoundRect(b);
    EXPECT_TRUE(Near(b.min, 800, 400));
    EXPECT_TRUE(Near(b.max, 1200, 600));
    EXPECT_NEAR(OutlineOf(r)->GetLength(), 1200.0, 1e-9);
}

TEST(GRectangle, RoundedAndChamferedCorners)
{
    const double r = 100;
    GRectangle full = Rect(1000, 600, r);
    auto pts = Points(OutlineOf(full));
    ASSERT_GT(pts.size(), 9u);
    // Starts at N0 = P0 + (0, r), runs anticlockwise and closes.
    EXPECT_TRUE(Near(pts.front(), -500, -300 + r));
    EXPECT_TRUE(Near(pts.back(), -500, -300 + r));
    // These are nodes 1 to 7, each 100 from its corner along a side. The arcs lie between nodes 0
    // and 1, 2 and 3, 4 and 5, 6 and 7; the cut-off corner itself must not appear.
    for (auto [x, y] : {std::pair{-400.0, -300.0}, {400.0, -300.0}, {500.0, -200.0}, {500.0, 200.0},
                        {400.0, 300.0}, {-400.0, 300.0}, {-500.0, 200.0}})
        EXPECT_TRUE(HasVertex(pts, x, y)) << x << "," << y;
    EXPECT_FALSE(HasVertex(pts, -500, -300));
    // Every vertex on an arc lies at the radius from its arc centre.
    for (const GPoint& p : pts) {
        // The absolute values fold the four corners into one, with the arc centre at (400, 200).
        // The small margin leaves out the tangent points, which lie on the boundary of that
        // region.
        if (std::fabs(p.x) > 400 + 1e-6 && std::fabs(p.y) > 200 + 1e-6) {
            EXPECT_NEAR(std::hypot(std::fabs(p.x) - 400, std::fabs(p.y) - 200), r, 1e-6);
        }
    }
    EXPECT_TRUE(OutlineOf(full)->IsCounterClockwise());
    // Area with a fine tolerance: the rectangle less four corners of r^2 (1 - pi/4).
    GRectangle fine = Rect(1000, 600, r, 15, 0, GPoint(), 0.5);
    EXPECT_NEAR(OutlineOf(fine)->GetArea(), 600000 - 4 * r * r * (1 - kPi / 4), 100);

    // Corners 0 and 2 rounded, 1 and 3 sharp.
    GRectangle some = Rect(1000, 600, r, 5);
    pts = Points(OutlineOf(some));
    EXPECT_TRUE(HasVertex(pts, 500, -300));
    EXPECT_TRUE(HasVertex(pts, -500, 300));
    EXPECT_FALSE(HasVertex(pts, -500, -300));
    EXPECT_FALSE(HasVertex(pts, 500, 300));

    // Chamfered: each rounded corner gives exactly its two tangent points.
    GRectangle chord = Rect(1000, 600, r, 15, 1);
    pts = Points(OutlineOf(chord));
    ASSERT_EQ(pts.size(), 9u);
    const double want[9][2] = {{-500, -200}, {-400, -300}, {400, -300}, {500, -200}, {500, 200},
                               {400, 300},   {-400, 300},  {-500, 200}, {-500, -200}};
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(Near(pts[i], want[i][0], want[i][1])) << i;
}

TEST(GRectangle, RadiusRules)
{
    // Two comparisons take part: the radius 50 passes the test against the unit, then half the
    // shorter side cuts it to 20. When the outline is built, that 20 is compared again, and the
    // corners come out sharp.
    GRectangle r = Rect(80, 40, 50);   // radius equal to the unit: kept, clipped to half
    EXPECT_DOUBLE_EQ(r.Radius(), 20.0);
    EXPECT_EQ(Points(OutlineOf(r)).size(), 5u);   // but not above 50: sharp
    GRectangle small = Rect(800, 400, 49.9);
    EXPECT_DOUBLE_EQ(small.Radius(), 0.0);

    auto rec = Record(r);
    // Reading a record is stricter than setting parameters: a stored radius equal to the unit
    // becomes 0. 50.5 is accepted and then cut to 20 by the height of 40.
    PutF64At(rec, 2864, 50.0);
    GGraph* g = FromRecord(rec);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<GRectangle*>(g)->Radius(), 0.0);
    delete g;
    PutF64At(rec, 2864, 50.5);
    PutF64At(rec, 2848, 80);
    PutF64At(rec, 2856, 40);
    g = FromRecord(rec);
    EXPECT_EQ(static_cast<GRectangle*>(g)->Radius(), 20.0);
    delete g;
    // A negative width is read as 0, and half of that leaves no room for a radius.
    PutF64At(rec, 2848, -5);
    g = FromRecord(rec);
    EXPECT_EQ(static_cast<GRectangle*>(g)->Width(), 0.0);
    EXPECT_EQ(static_cast<GRectangle*>(g)->Radius(), 0.0);
    delete g;
}

TEST(GRectangle, RecordRoundTripLayoutAndBadStartNode)
{
    // Mask 6 rounds corners 1 and 2, and the turn below gives the corners uneven coordinates, so
    // that swapped or missing fields would show in the byte comparison.
    GRectangle r = Rect(300, 200, 60, 6, 1, GPoint(5, 6, 7, 1234));
    r.Rotate(GPoint(0, 0), 0.3);
    r.SetStartNear(r.Node(3));
    ASSERT_EQ(r.StartNode(), 3u);
    auto rec = Record(r);
    // Four corners from 2424, eight nodes from 2552, the start node at 2808, the centre at 2816,
    // then width, height, radius, chord flag and corner mask, up to 2880.
    ASSERT_TRUE(HeadIs(rec, 13, 2880));
    EXPECT_EQ(F64At(rec, 2424), r.Corner(0).x);
    EXPECT_EQ(F64At(rec, 2552 + 32 * 7 + 8), r.Node(7).y);
    EXPECT_EQ(U32At(rec, 2808), 3u);
    EXPECT_EQ(U32At(rec, 2816 + 24), 1234u);
    EXPECT_EQ(F64At(rec, 2848), 300.0);   // width before height
    EXPECT_EQ(F64At(rec, 2856), 200.0);
    EXPECT_EQ(F64At(rec, 2864), 60.0);
    EXPECT_EQ(U32At(rec, 2872), 1u);
    EXPECT_EQ(rec[2876], 6);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    delete back;
    // The start node is an index into the eight nodes. 8 is the first value past the end, and the
    // record is refused rather than corrected.
    for (uint32_t bad : {8u, 0xFFFFFFFFu}) {
        PutU32At(rec, 2808, bad);
        EXPECT_EQ(FromRecord(rec), nullptr);
    }
}

TEST(GRectangle, OrientationSurvivesNewParameters)
{
    GRectangle r = Rect(400, 200);
    const double a = kPi / 6;
    r.Rotate(GPoint(0, 0), a);
    RectParams p;
    r.GetRectParams(p);
    p.width = 600;
    // New parameters carry no angle, so the direction has to come from the present corners. The
    // side from corner 0 to corner 1 keeps its 30 degrees while its length changes from 400 to
    // 600.
    r.SetRectParams(p);
    EXPECT_NEAR(std::atan2(r.Corner(1).y - r.Corner(0).y, r.Corner(1).x - r.Corner(0).x), a, 1e-9);
    EXPECT_NEAR(shapexf::Dist(r.Corner(0), r.Corner(1)), 600, 1e-9);
    EXPECT_NEAR(shapexf::Dist(r.Corner(0), r.Corner(3)), 200, 1e-9);

    GRectangle m = Rect(400, 200);
    // The mirror makes the corner order clockwise. Rebuilding with height 300 has to keep that
    // handedness: corner 0 stays on the right at x = 200 and corner 3 goes to y = 150 above it.
    m.Mirror(GPoint(0, 0), GPoint(0, 10));   // P0 now right of P1
    m.GetRectParams(p);
    p.height = 300;
    m.SetRectParams(p);
    EXPECT_NEAR(m.Corner(0).x, 200, 1e-9);
    EXPECT_NEAR(m.Corner(1).x, -200, 1e-9);
    EXPECT_NEAR(m.Corner(3).y, 150, 1e-9);   // P3 still above P0
}

TEST(GRectangle, ShearAndScale)
{
    GRectangle r = Rect(400, 200);
    // A shear by zero changes nothing, and a scale by zero is ignored; otherwise the rectangle
    // would shrink to a point and lose its directions for good.
    r.Shear(GPoint(0, 0), 0, 0);
    r.Scale(GPoint(0, 0), 0, 0);
    EXPECT_EQ(r.Width(), 400.0);
    r.Scale(GPoint(0, 0), 2, 1);
    EXPECT_NEAR(r.Width(), 800.0, 1e-9);
    EXPECT_NEAR(r.Height(), 200.0, 1e-9);
    EXPECT_TRUE(Near(r.Corner(1), 400, -100));
    auto pts = Points(OutlineOf(r));
    EXPECT_TRUE(HasVertex(pts, -400, 100));
}

TEST(GRectangle, DegenerateSizesGiveFiniteOutlines)
{
    // A side of length 0 has no direction, and dividing by its length would give NaN. Reading the
    // parameters and setting them again forces a rebuild from such corners, and the shear follows
    // on the result.
    for (auto [w, h] : {std::pair{0.0, 0.0}, {500.0, 0.0}, {0.0, 500.0}}) {
        GRectangle r = Rect(w, h, 100);
        r.Rotate(GPoint(0, 0), 0.5);
        RectParams p;
        r.GetRectParams(p);
        r.SetRectParams(p);
        r.Shear(GPoint(0, 0), 0.5, 0);
        for (const GPoint& q : Points(OutlineOf(r)))
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::isfinite(r.Node(i).x));
    }
    // A default rectangle, never given parameters, explodes to its centre.
    GRectangle d;
    d.SetLayerId(0);
    for (const GPoint& q : Points(OutlineOf(d)))
        EXPECT_TRUE(Near(q, 0, 0));
}

TEST(GRectangle, StartNodeHitsAndDrag)
{
    GRectangle r = Rect(1000, 600, 100);
    r.SetStartNear(r.Node(3));
    auto pts = Points(OutlineOf(r));
    EXPECT_TRUE(Near(pts.front(), 500, -200));
    GPoint s, e;
    // With 2 as first argument the chosen start node is used and the point is ignored. With 0 the
    // node nearest to the point is taken, here node 7 at (-500, 200).
    r.GetEndPoints(2, GPoint(), s, e);
    EXPECT_TRUE(Near(s, 500, -200));
    r.GetEndPoints(0, GPoint(-1000, 200), s, e);
    EXPECT_TRUE(Near(s, -500, 200));   // N7 is nearest
    // Equidistant from the current start node (N3) and N4: N3 stays.
    r.SetStartNear(GPoint(500, 0));
    EXPECT_EQ(r.StartNode(), 3u);

    double tol = 50;
    uint32_t kinds = 8;
    // Filled with odd values first, so that the checks on z and strength show that the hit writes
    // the whole point. Kind 8 finds the middle of a side, here (0, -300), about 14 away.
    GPoint out(1, 2, 3, 4);
    EXPECT_EQ(r.HitTest(GPoint(10, -290), tol, kinds, &out), 1);
    EXPECT_EQ(kinds, 8u);
    EXPECT_TRUE(Near(out, 0, -300));
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.strength, 10000u);
    tol = 50;
    // 6 asks for kinds 2 and 4 together; on return the variable names the one that was hit, here a
    // node.
    kinds = 6;
    EXPECT_EQ(r.HitTest(GPoint(-495, -195), tol, kinds, &out), 1);
    EXPECT_EQ(kinds, 4u);
    EXPECT_TRUE(Near(out, -500, -200));

    // Dragging N0 to 150 inside both sides of corner 0 makes the radius 150.
    r.DragCornerNode(r.Node(0), GPoint(-500 + 150, -300 + 120));
    EXPECT_DOUBLE_EQ(r.Radius(), 150.0);
    r.DragCornerNode(r.Node(5), GPoint(500 - 400, 300 - 10));
    EXPECT_DOUBLE_EQ(r.Radius(), 300.0);   // past half the short side
    // No node lies at (7, 7), so the call leaves the radius alone.
    r.DragCornerNode(GPoint(7, 7), GPoint(0, 0));
    EXPECT_DOUBLE_EQ(r.Radius(), 300.0);
}
