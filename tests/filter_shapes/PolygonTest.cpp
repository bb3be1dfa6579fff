/*
 * Checks the regular polygon, which is described by a centre, an edge count, a radius and a
 * rotation, with its vertices derived from these. Vertex k lies at the rotation plus 2 pi k / n,
 * and the outline repeats the first vertex at its end. The tests change the parameters, a raw
 * record or the position and then compare the outline with this formula. Pentagon supplies the
 * usual starting shape, with five edges, its first vertex at the top and its centre at the origin.
 */
#include "CompoundTestUtil.h"
#include "filter/shapes/GPolygon.h"

#include <gtest/gtest.h>

using namespace ctest;

namespace {
GPolygon Pentagon(double r = 1000.0)
{
    // The defaults are read first and then only the radius is replaced, so edge count and rotation
    // stay as the class sets them. A new polygon has no extent until this is done.
    GPolygon p;
    p.SetLayerId(0);
    PolygonParams pp;
    p.GetPolygonParams(pp);
    pp.radius = r;
    p.SetPolygonParams(pp);
    return p;
}
} // namespace

TEST(GPolygon, DefaultExplodesToTheCentre)
{
    GPolygon p;
    p.SetLayerId(0);
    EXPECT_EQ(p.Type(), uint32_t(GT_POLYGON));
    EXPECT_EQ(p.ExplodeMask(), 0xFAu);
    EXPECT_EQ(p.Edges(), 5u);
    EXPECT_DOUBLE_EQ(p.Rotation(), kPi / 2);
    // Without a radius all five vertices would fall on the centre; the outline gives that point
    // once instead of a closed line of equal points.
    auto pts = Points(OutlineOf(p));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 0.0);
    EXPECT_EQ(pts[0].y, 0.0);
}

TEST(GPolygon, PentagonOutlineAndBounds)
{
    GPolygon p = Pentagon();
    GLine* l = OutlineOf(p);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->IsClosed());
    auto pts = Points(l);
    ASSERT_EQ(pts.size(), 6u);
    for (int k = 0; k < 5; ++k) {
        const double a = kPi / 2 + 2 * kPi * k / 5;
        EXPECT_NEAR(pts[k].x, 1000 * std::cos(a), 1e-9) << k;
        EXPECT_NEAR(pts[k].y, 1000 * std::sin(a), 1e-9) << k;
        EXPECT_EQ(pts[k].strength, 10000u);
    }
    EXPECT_NEAR(pts[0].y, 1000.0, 1e-9);
    EXPECT_EQ(pts[5].x, pts[0].x);
    EXPECT_EQ(pts[5].y, pts[0].y);
    GBox b;
    p.GetBoundRect(b);
    EXPECT_NEAR(b.max.y, 1000.0, 1e-9);
    // The lowest vertex is k = 2 at 90 + 144 = 234 degrees, about -809. The rightmost is k = 4 at
    // 90 + 288 = 378 degrees, that is 18, about 951.
    EXPECT_NEAR(b.min.y, 1000 * std::sin(kPi / 2 + 4 * kPi / 5), 1e-9);
    EXPECT_NEAR(b.max.x, 1000 * std::cos(kPi / 2 - 2 * kPi / 5 + 2 * kPi), 1e-9);
    // Area of a regular pentagon: n/2 r^2 sin(2pi/n).
    EXPECT_NEAR(l->GetArea(), 2.5 * 1e6 * std::sin(2 * kPi / 5), 1e-3);
}

TEST(GPolygon, RecordRoundTripAndLayout)
{
    GPolygon p = Pentagon(1234.5);
    PolygonParams pp;
    p.GetPolygonParams(pp);
    pp.center = GPoint(10, 20, 3, 777);
    pp.edge = 7;
    pp.rotate = 0.25;
    p.SetPolygonParams(pp);
    p.SetName(u"poly");
    auto rec = Record(p);
    // The centre takes 32 bytes from 2424, with its strength at +24. The edge count at 2456 is
    // followed by four bytes before the radius at 2464, and the rotation ends the record at 2480.
    ASSERT_TRUE(HeadIs(rec, 12, 2480));
    EXPECT_EQ(F64At(rec, 2424), 10.0);
    EXPECT_EQ(F64At(rec, 2432), 20.0);
    EXPECT_EQ(F64At(rec, 2440), 3.0);
    EXPECT_EQ(U32At(rec, 2448), 777u);
    EXPECT_EQ(U32At(rec, 2456), 7u);
    EXPECT_EQ(F64At(rec, 2464), 1234.5);
    EXPECT_EQ(F64At(rec, 2472), 0.25);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    delete back;
    // A record of another size is refused.
    rec.resize(2476);
    PutU32At(rec, 8, 2476);
    EXPECT_EQ(FromRecord(rec), nullptr);
}

TEST(GPolygon, RecordClampsEdgesAndRadius)
{
    GPolygon p = Pentagon();
    auto rec = Record(p);
    struct Case { uint32_t edges; double radius; uint32_t wantEdges; double wantRadius; };
    // Out-of-range values are corrected on reading and do not refuse the record: edges go to the
    // range 3 to 500, and a negative or NaN radius becomes 0. The last two rows sit on the limits
    // and must pass unchanged.
    for (Case c : {Case{2, 5.0, 3, 5.0}, Case{1000, -4.0, 500, 0.0}, Case{0xFFFFFFFF, std::nan(""), 500, 0.0},
                   Case{3, 0.0, 3, 0.0}, Case{500, 1.0, 500, 1.0}}) {
        PutU32At(rec, 2456, c.edges);
        PutF64At(rec, 2464, c.radius);
        GGraph* g = FromRecord(rec);
        ASSERT_NE(g, nullptr);
        auto* q = dynamic_cast<GPolygon*>(g);
        EXPECT_EQ(q->Edges(), c.wantEdges);
        EXPECT_EQ(q->Radius(), c.wantRadius);
        delete g;
    }
}

TEST(GPolygon, Transforms)
{
    {   // Uneven scale changes nothing; (-2, -2) doubles the radius and turns by pi.
        GPolygon p = Pentagon();
        // Factors that differ would make the polygon irregular, which one radius cannot describe,
        // so the call has no effect. Equal negative factors are a scale by 2 plus half a turn,
        // which puts the first vertex at y = -2000.
        p.Scale(GPoint(0, 0), 2, 3);
        EXPECT_EQ(p.Radius(), 1000.0);
        p.Scale(GPoint(0, 0), -2, -2);
        EXPECT_EQ(p.Radius(), 2000.0);
        EXPECT_NEAR(p.Rotation(), kPi / 2 + kPi, 1e-12);
        auto pts = Points(OutlineOf(p));
        EXPECT_NEAR(pts[0].y, -2000.0, 1e-9);
    }
    {   // Mirror about x = 10 moves a centre at x = 4 to x = 16.
        GPolygon p = Pentagon();
        p.Move(4, 0, 0);
        GBox box;
        p.GetBoundRect(box);  // builds the outline, which must move along
        p.Mirror(GPoint(10, 0), GPoint(10, 5));
        EXPECT_NEAR(p.Center().x, 16.0, 1e-12);
        // A mirror in a vertical axis turns an angle a into pi - a. For pi/2 this is the same
        // angle, so the first vertex stays above the moved centre.
        EXPECT_NEAR(p.Rotation(), kPi - kPi / 2, 1e-12);
        auto pts = Points(OutlineOf(p));
        EXPECT_NEAR(pts[0].x, 16.0, 1e-9);
    }
    {   // Rotation by pi/2 about (100, 0).
        GPolygon p = Pentagon();
        // The centre lies at (-100, 0) from the pivot; a quarter turn makes that (0, -100), hence
        // (100, -100). The first vertex then points left, at 100 - 1000 = -900.
        p.Rotate(GPoint(100, 0), kPi / 2);
        EXPECT_NEAR(p.Center().x, 100.0, 1e-9);
        EXPECT_NEAR(p.Center().y, -100.0, 1e-9);
        EXPECT_NEAR(p.Rotation(), kPi, 1e-12);
        auto pts = Points(OutlineOf(p));
        EXPECT_NEAR(pts[0].x, -900.0, 1e-9);
        EXPECT_NEAR(pts[0].y, -100.0, 1e-9);
    }
    {   // A locked polygon does not move.
        GPolygon p = Pentagon();
        p.SetLock(1);
        p.Move(5, 5, 0);
        EXPECT_EQ(p.Center().x, 0.0);
    }
}

TEST(GPolygon, RadiusByPointAndStart)
{
    GPolygon p = Pentagon();
    // Angles are given from 0 up to a full turn, not from -pi to pi: straight down is 3 pi/2 and
    // (1, -1) is 7 pi/4.
    EXPECT_DOUBLE_EQ(p.AngleOfPoint(GPoint(0, -5)), 4.71238898038469);
    EXPECT_DOUBLE_EQ(p.AngleOfPoint(GPoint(1, -1)), 2 * kPi - kPi / 4);
    EXPECT_DOUBLE_EQ(p.AngleOfPoint(GPoint(-1, 1)), 3 * kPi / 4);
    // The point sets radius and rotation together. The rotation is brought below one edge step of
    // 72 degrees, here from 90 to 18, which leaves the same set of vertices. SetStartNear, in
    // contrast, keeps the full angle.
    p.SetRadiusByPoint(GPoint(0, 500));   // pi/2 reduced below 2pi/5
    EXPECT_DOUBLE_EQ(p.Radius(), 500.0);
    EXPECT_NEAR(p.Rotation(), kPi / 2 - 2 * kPi / 5, 1e-12);
    p.SetStartNear(GPoint(0, -5));
    EXPECT_DOUBLE_EQ(p.Rotation(), 4.71238898038469);
}

TEST(GPolygon, ExplodeAndContour)
{
    GPolygon p = Pentagon();
    GGroup target;
    p.Explode(&target, nullptr, ExplodeMode::Flatten);   // shares bit 2 with 0xFA: the outline
    p.Explode(&target, nullptr, ExplodeMode::Generate);   // shares none: a copy of the polygon
    ASSERT_EQ(target.CountMembers(false), 2u);
    auto pos = target.FirstMember();
    EXPECT_EQ((*pos)->Type(), uint32_t(GT_LINE));
    EXPECT_EQ((*target.NextMember(pos))->Type(), uint32_t(GT_POLYGON));
    // The contour is a new line that carries the given line type 3 and its own explode mask 0xF0,
    // and it is not closed.
    LineTypeParams lt{3, 0, 100, 200, 0, 1};
    GGroup contour;
    p.BuildContour(&contour, nullptr, &lt);
    ASSERT_EQ(contour.CountMembers(false), 1u);
    auto* c = dynamic_cast<GLine*>(*contour.FirstMember());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsClosed());
    EXPECT_EQ(c->ExplodeMask(), 0xF0u);
    EXPECT_EQ(c->GetLineTypeValue(), 3u);
}

TEST(GPolygon, HitTestKinds)
{
    GPolygon p = Pentagon();
    double tol = 10;
    uint32_t flags = 2;
    GPoint out;
    // Bit 2 asks for the centre. The tolerance is lowered to the distance found, 5 for the offset
    // (3, 4), so a caller can go on to look for something nearer.
    EXPECT_EQ(p.HitTest(GPoint(3, 4), tol, flags, &out), 1);
    EXPECT_EQ(flags, 2u);
    EXPECT_DOUBLE_EQ(tol, 5.0);
    tol = 10;
    flags = 4;
    // Bit 4 asks for the vertices: the top one is about 3.6 away, and its exact place is returned.
    EXPECT_EQ(p.HitTest(GPoint(2, 1003), tol, flags, &out), 1);
    EXPECT_EQ(flags, 4u);
    EXPECT_NEAR(out.y, 1000.0, 1e-9);
    tol = 10;
    flags = 1;
    // Bit 1 asks for the outline. Its nearest edge is 1000 * cos(36 degrees), about 809, from the
    // centre, so there is no hit although the point lies inside.
    EXPECT_EQ(p.HitTest(GPoint(0, 0), tol, flags, &out), 0);
    EXPECT_TRUE(p.Contains(GPoint(0, 0)));
    EXPECT_FALSE(p.Contains(GPoint(0, 1001)));
}
