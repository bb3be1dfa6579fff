/*
 * Checks the piecewise cubic curve through its record, its flattened outline, its start choice,
 * its transforms and its hit tests. Control points run anchor, handle, handle, anchor, so
 * neighbouring segments share an anchor and the anchors stand at indices 0, 3, 6 and so on. A test
 * builds a curve on the heap with Curve, lets a unique_ptr or a group hold it, and compares the
 * outline or the raw record with numbers worked out from the cubic formula. Cubic and Deviation
 * give that independent reference, so the flattening is not checked against itself.
 */
#include "CompoundTestUtil.h"
#include "filter/core/GDomain.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/shapes/GNewBezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using namespace ctest;

namespace {
// A curve through the given control points, on layer 0.
GNewBezier* Curve(std::initializer_list<std::pair<double, double>> pts, double unit = 50)
{
    // The caller takes over the returned curve. The layer and the unit are set before the points,
    // and each point comes from new and is handed to the curve, so no test deletes a point itself.
    auto* b = new GNewBezier();
    b->SetLayerId(0);
    b->SetUnit(unit);
    for (auto& p : pts)
        b->AddPoint(new GPoint(p.first, p.second));
    return b;
}

GPoint Cubic(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d, double t)
{
    // Bernstein form of the cubic: the weights u^3, 3u^2t, 3ut^2 and t^3 add up to 1. At t = 1/2
    // they are 1/8, 3/8, 3/8 and 1/8, which gives the curve tops expected further down.
    const double u = 1 - t;
    return GPoint(u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                  u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y);
}

// Largest distance from samples of the cubic to the polyline.
double Deviation(const std::vector<GPoint>& line, const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d)
{
    // Measured in one direction, from 201 evenly spaced samples of the curve to the polyline. A
    // line with fewer than two points has no segment, so the result stays at 1e300 and a less-than
    // check on it fails instead of passing unnoticed.
    double worst = 0;
    for (int k = 0; k <= 200; ++k) {
        GPoint s = Cubic(a, b, c, d, k / 200.0);
        double best = 1e300;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const GPoint &p = line[i], &q = line[i + 1];
            double dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
            // Projects the sample onto the segment and clamps to its ends, so that the endless
            // line beyond them cannot count as near. Two equal neighbouring points have l2 = 0 and
            // are measured as a point, which avoids dividing by zero.
            double t = l2 > 0 ? std::clamp(((s.x - p.x) * dx + (s.y - p.y) * dy) / l2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(p.x + t * dx - s.x, p.y + t * dy - s.y));
        }
        worst = std::max(worst, best);
    }
    return worst;
}
} // namespace

TEST(GNewBezier, RecordRoundTripAndLayout)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {100, 200}, {300, 200}, {400, 0}, {7, 8}}));
    b->ControlPoints();
    auto rec = Record(*b);
    // Points take 32 bytes each and the part before them 76 * 32 = 2432 bytes, so five points make
    // 81 * 32 = 2592. The count stands at 2424, and within a point y is at +8 and the strength at
    // +24.
    ASSERT_TRUE(HeadIs(rec, 16, (5 + 76) * 32));
    EXPECT_EQ(U32At(rec, 2424), 5u);
    EXPECT_EQ(F64At(rec, 2432 + 32 * 1 + 8), 200.0);
    EXPECT_EQ(F64At(rec, 2432 + 32 * 4), 7.0);
    EXPECT_EQ(U32At(rec, 2432 + 32 * 4 + 24), 10000u);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    // Writing the object read back and comparing all bytes also covers fields that are not checked
    // one by one.
    EXPECT_EQ(Record(*back), rec);
    delete back;
    GNewBezier empty;
    EXPECT_EQ(Record(empty).size(), 76u * 32);
}

TEST(GNewBezier, RecordCountMustMatchTheSize)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    auto rec = Record(*b);
    // The record really holds four points. 3 and 5 miss by one. The large values test the
    // arithmetic: 0x07FFFFB4 + 76 is 0x08000000, and 32 times that is 2^32, which is zero in 32
    // bits.
    for (uint32_t n : {3u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x07FFFFB4u}) {
        PutU32At(rec, 2424, n);
        EXPECT_EQ(FromRecord(rec), nullptr) << n;
    }
    // With the true count put back the same bytes load again, so the refusals above came from the
    // count and nothing else in the record.
    PutU32At(rec, 2424, 4);
    GGraph* ok = FromRecord(rec);
    EXPECT_NE(ok, nullptr);
    delete ok;
}

TEST(GNewBezier, FlattensWithinTheUnitAndEndsOnTheLastAnchor)
{
    const GPoint a(0, 0), h1(0, 10000), h2(10000, 10000), e(10000, 0);
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {20000, 5000}}));
    auto pts = Points(OutlineOf(*b));
    ASSERT_GT(pts.size(), 4u);
    // One complete segment: the spare fifth point is not drawn.
    EXPECT_EQ(pts.back().x, 10000.0);
    EXPECT_EQ(pts.back().y, 0.0);
    EXPECT_EQ(pts.front().x, 0.0);
    // The squared deviation is held below the unit, so the distance below sqrt(unit) plus rounding.
    EXPECT_LT(Deviation(pts, a, h1, h2, e), 10.0);
    // The gap before the last point is left out of the loop, because that point is set to the
    // anchor whatever its distance. The other neighbours must be more than the unit of 50 apart.
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        EXPECT_GT(std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y), 50.0);
    GBox box;
    b->GetBoundRect(box);
    // The end anchors have y = 0, so the top is (3/8 + 3/8) * 10000 = 7500. The flattened line may
    // stay a little below it, hence the tolerance of 10.
    EXPECT_NEAR(box.max.y, 7500.0, 10.0);   // the curve's top at t = 1/2
    EXPECT_NEAR(box.min.x, 0.0, 1e-9);

    // The last anchor replaces a last point that flattening left short of it.
    std::unique_ptr<GNewBezier> tiny(Curve({{0, 0}, {0, 10}, {10, 10}, {30, 0}}));
    pts = Points(OutlineOf(*tiny));
    ASSERT_EQ(pts.size(), 1u);   // every piece was within the unit of the start
    EXPECT_EQ(pts.back().x, 30.0);
    // Two segments that share the anchor (1000, 0). The end must come from the second one, at
    // (1010, 10), even though the unit is far larger than the whole curve.
    tiny.reset(Curve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {1000, 1000}, {1010, 1000}, {1010, 10}}));
    tiny->SetUnit(1e6);   // all but the first segment's end is dropped
    pts = Points(OutlineOf(*tiny));
    EXPECT_EQ(pts.back().x, 1010.0);
    EXPECT_EQ(pts.back().y, 10.0);
}

TEST(GNewBezier, ClosedLoopSegmentIsFollowed)
{
    // Start and end coincide, so the chord between them has no length and says nothing about how
    // far the loop swings out. The point count shows that the loop is not collapsed; its top is
    // 3/8 * 8000 twice, or 6000.
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {-5000, 8000}, {5000, 8000}, {0, 0}}));
    EXPECT_TRUE(b->IsClosed());
    auto pts = Points(OutlineOf(*b));
    ASSERT_GT(pts.size(), 5u);
    GBox box;
    b->GetBoundRect(box);
    EXPECT_NEAR(box.max.y, 6000.0, 10.0);
}

TEST(GNewBezier, BadUnitOrHandlesEnd)
{
    // A zero, negative or NaN unit cannot serve as a flattening limit. The curve must still come
    // out as several points with the exact end, and the call must return.
    for (double unit : {0.0, -5.0, std::nan("")}) {
        std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}, unit));
        auto pts = Points(OutlineOf(*b));
        ASSERT_GT(pts.size(), 2u) << unit;
        EXPECT_EQ(pts.back().x, 10000.0);
    }
    // A curve with unit 0 that is given a domain flattens with the domain's unit, so it yields as
    // many points as a curve whose own unit is 400. The domain is declared before the curve that
    // points to it and thus outlives it.
    GDomain domain;
    domain.SetUnit(400);
    std::unique_ptr<GNewBezier> d(Curve({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}, 0));
    d->SetDomain(&domain);
    std::unique_ptr<GNewBezier> ref(Curve({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}, 400));
    EXPECT_EQ(Points(OutlineOf(*d)).size(), Points(OutlineOf(*ref)).size());

    const double inf = std::numeric_limits<double>::infinity();
    // Handles that are infinite or NaN leave nothing to subdivide. The outline shrinks to a single
    // point, the last anchor.
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {inf, 10000}, {10000, std::nan("")}, {10000, 0}}));
    auto pts = Points(OutlineOf(*b));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts.back().x, 10000.0);
}

TEST(GNewBezier, ClosureCountsAndStraightness)
{
    // Six points hold anchors at 0 and 3, hence two nodes; the seventh point adds the anchor at 6
    // and lies on the start, which closes the curve.
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {10, 10}, {20, 10}, {30, 0}, {20, -10}, {10, -10}}, 1));
    EXPECT_FALSE(b->IsClosed());
    EXPECT_EQ(b->GetNodeCount(), 2u);
    // The pointer is kept because RemovePoint picks the point by its address and not by its
    // coordinates. It is not used again after the removal.
    GPoint* closing = new GPoint(0, 0);
    b->AddPoint(closing);
    EXPECT_TRUE(b->IsClosed());
    EXPECT_EQ(b->GetNodeCount(), 3u);
    // With its ends together the curve reports straight, although its handles stand 10 off the
    // axis and the unit is 1. Once it is open again the same handles make it not straight.
    EXPECT_TRUE(b->IsStraight());
    b->RemovePoint(closing, true);
    EXPECT_FALSE(b->IsClosed());
    EXPECT_FALSE(b->IsStraight());
    GNewBezier empty;
    EXPECT_EQ(empty.GetNodeCount(), 0u);
    // The handles stand 40 to either side of the chord, which is below the default unit of 50 from
    // Curve.
    std::unique_ptr<GNewBezier> flat(Curve({{0, 0}, {100, 40}, {200, -40}, {300, 0}}));
    EXPECT_TRUE(flat->IsStraight());
}

TEST(GNewBezier, StartPointOfAClosedCurve)
{
    std::unique_ptr<GNewBezier> b(
        Curve({{0, 0}, {0, 100}, {100, 200}, {200, 200}, {300, 200}, {300, 0}, {200, -100}, {100, -100}, {0, 0}}));
    ASSERT_TRUE(b->IsClosed());
    GPoint* first = *b->GetHeadPosition();
    GPoint* last = *b->GetTailPosition();
    // Among the anchors (0, 0), (200, 200) and (200, -100) the second is nearest to (210, 210).
    // The list is turned so that it leads, and the closing point moves there too, so the count
    // stays 9.
    b->SetStartNear(GPoint(210, 210));
    auto pts = b->ControlPoints();
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_EQ(pts[0].x, 200.0);
    EXPECT_EQ(pts[0].y, 200.0);
    EXPECT_EQ(pts[6].x, 0.0);   // the old start follows p(n-2)
    EXPECT_EQ(pts[8].x, 200.0);
    EXPECT_EQ(pts[8].y, 200.0);
    EXPECT_NE(*b->GetHeadPosition(), *b->GetTailPosition());
    // The closing point is still the same object, now with the new start's coordinates. Head and
    // tail remain two separate points at one place.
    EXPECT_EQ(*b->GetTailPosition(), last);
    EXPECT_NE(*b->GetHeadPosition(), first);
    EXPECT_TRUE(b->IsClosed());
    GPoint s, e;
    b->GetEndPoints(0, GPoint(310, -10), s, e);
    EXPECT_EQ(s.x, 200.0);   // nearest anchor: (200, 200) at index 0 beats none
    b->GetEndPoints(0, GPoint(-10, -10), s, e);
    EXPECT_EQ(s.x, 0.0);
}

TEST(GNewBezier, OpenCurveEndsAndReverse)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
    GPoint s, e;
    // With 0 as first argument the end nearer to the given point becomes the start: (100, 0) is 10
    // away and (0, 0) is 90. With 2 the point is ignored and the stored order holds.
    b->GetEndPoints(0, GPoint(90, 0), s, e);
    EXPECT_EQ(s.x, 100.0);
    EXPECT_EQ(e.x, 0.0);
    b->GetEndPoints(2, GPoint(90, 0), s, e);
    EXPECT_EQ(s.x, 0.0);
    // An open curve can start only at one of its two ends, so choosing the far one reverses the
    // control points. The second point is then the old second handle, (100, 100).
    b->SetStartNear(GPoint(90, 0));
    EXPECT_EQ(b->ControlPoints()[0].x, 100.0);
    EXPECT_EQ(b->ControlPoints()[1].y, 0.0 + 100.0);
}

TEST(GNewBezier, TransformsKeepTheOutlineInStep)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}));
    // Builds the outline before the first transform, so that the steps below also have to carry or
    // renew an existing outline. Without this call a stale one could go unnoticed.
    OutlineOf(*b);
    b->Move(10, 20, 0);
    EXPECT_EQ(Points(OutlineOf(*b)).back().x, 1010.0);
    // The end point goes from (1010, 20) by half a turn to (-1010, -20), by the mirror in the y
    // axis to (1010, -20), by doubling to (2020, -40), and by the shear x + 1 * y to (1980, -40).
    b->Rotate(GPoint(0, 0), kPi);
    EXPECT_NEAR(Points(OutlineOf(*b)).back().x, -1010.0, 1e-9);
    EXPECT_NEAR(b->ControlPoints()[3].y, -20.0, 1e-9);
    b->Mirror(GPoint(0, 0), GPoint(0, 1));
    EXPECT_NEAR(Points(OutlineOf(*b)).back().x, 1010.0, 1e-9);
    b->Scale(GPoint(0, 0), 2, 2);
    EXPECT_NEAR(Points(OutlineOf(*b)).back().x, 2020.0, 1e-9);
    b->Shear(GPoint(0, 0), 1, 0);
    EXPECT_NEAR(b->ControlPoints()[3].x, 2020.0 - 40.0, 1e-9);
}

TEST(GNewBezier, HitTestAnchorsAndHandles)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 100}, {100, 100}, {100, 100}, {200, 100}, {200, 0}, {300, 0}}));
    // Tolerance and kinds are passed as variables that the call may change, so the test sets them
    // afresh before a new query.
    double tol = 5;
    uint32_t kinds = 4;
    GPoint out;
    // The handle at index 2 coincides with the anchor at 3: reported as that anchor.
    EXPECT_EQ(b->HitTest(GPoint(101, 101), tol, kinds, &out), 1);
    EXPECT_EQ(kinds, 4u);
    EXPECT_EQ(out.x, 100.0);
    // A handle is no hit while no anchor is active.
    tol = 5;
    kinds = 4;
    EXPECT_EQ(b->HitTest(GPoint(1, 99), tol, kinds, &out), 0);
    EXPECT_EQ(kinds, 4u);
    tol = 5;
    kinds = 1;
    EXPECT_EQ(b->HitTest(GPoint(50, 75), tol, kinds, &out), 1);
    GNewBezier::PointPos anchor = nullptr, in = nullptr, outgoing = nullptr;
    int first = 0;
    // The result tells what lies at the point: 1 an anchor, 2 the handle that leaves an anchor, 3
    // the handle that leads into one, 0 nothing. The handle (0, 100) belongs to the head, while
    // (200, 0) at index 5 belongs to the anchor (300, 0) after it.
    EXPECT_EQ(b->ClassifyPoint(GPoint(0, 100), anchor, in, outgoing, first), 2);
    EXPECT_EQ(anchor, b->GetHeadPosition());
    EXPECT_EQ(b->ClassifyPoint(GPoint(200, 0), anchor, in, outgoing, first), 3);
    EXPECT_EQ((*anchor)->x, 300.0);
    EXPECT_EQ(b->ClassifyPoint(GPoint(0, 0), anchor, in, outgoing, first), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(b->ClassifyPoint(GPoint(5, 5), anchor, in, outgoing, first), 0);
}

TEST(GNewBezier, HitCurveSplitsAtTheNearestPoint)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, 1));
    GPoint p = Cubic(GPoint(0, 0), GPoint(0, 1000), GPoint(1000, 1000), GPoint(1000, 0), 0.3);
    // At t = 0.3 the curve passes (216, 630). Moving the probe 2 to the right keeps it inside the
    // tolerance of 10, yet off the curve, so that the correction can be seen.
    p.x += 2;
    GPoint q0, r0, r1, q2;
    // HitCurve overwrites its first argument with the point found on the curve, so it gets a copy.
    // The returned position is the first anchor of the segment that was hit.
    GPoint hit = p;
    EXPECT_EQ(b->HitCurve(hit, 10, 1, q0, r0, r1, q2), b->GetHeadPosition());
    const GPoint want = Cubic(GPoint(0, 0), GPoint(0, 1000), GPoint(1000, 1000), GPoint(1000, 0), 0.3);
    EXPECT_LT(std::hypot(hit.x - want.x, hit.y - want.y), 3.0);
    EXPECT_NEAR(q0.x, 0.0, 1e-6);   // P0 + t (P1 - P0) has x 0
    GPoint far(500, 5000);
    EXPECT_EQ(b->HitCurve(far, 10, 1, q0, r0, r1, q2), nullptr);
}

TEST(GNewBezier, NodeTypes)
{
    std::unique_ptr<GNewBezier> b(Curve({{0, 0}, {0, 10}, {10, 20}, {20, 20}, {30, 20}, {40, 10}, {40, 0},
                                         {40, -10}, {30, -20}, {30, -30}}));
    // The flags are left unset on purpose of the call: GetNodeType has to write all three, also
    // for a point without a type, or the sum below would read garbage.
    int corner, smooth, sym;
    b->GetNodeType(GPoint(20, 20), corner, smooth, sym);   // (10,20) (20,20) (30,20): mirrored handles
    EXPECT_EQ(sym, 1);
    // These handles are equally long as well; what is checked is that a vertical tangent, where a
    // slope would divide by zero, still counts as smooth.
    b->GetNodeType(GPoint(40, 0), corner, smooth, sym);    // (40,10) (40,0) (40,-10): same x
    EXPECT_EQ(smooth, 1);
    b->GetNodeType(GPoint(0, 0), corner, smooth, sym);     // the first point has no type
    EXPECT_EQ(corner + smooth + sym, 0);
}

TEST(GNewBezier, HandlesDrawAndSelectInTheRectangle)
{
    GGroup owner;
    // The group holds the curve once AddTail has succeeded, so it is not deleted here.
    auto* b = Curve({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -100}, {200, -100}, {200, 0}});
    ASSERT_TRUE(owner.AddTail(b));
    drawfilter::platform::RecordingDrawContext dc(400, 400);
    // The corners are x 50 to 250 and y -50 to 50. The anchors (100, 0) and (200, 0) lie inside
    // and become selected, while (0, 0) does not; three Rectangle calls match the three anchors.
    const double rect[4] = {50, -50, 250, 50};
    b->DrawHandles(1000, &dc, -50, -200, 400, 400, 2, 0, rect);
    EXPECT_EQ(b->GetSelectedCount(), 2u);
    EXPECT_EQ(dc.callsOf(drawfilter::platform::DrawOp::Rectangle).size(), 3u);
    // An empty rectangle leaves the selection as it was. The recorder is cleared first, so the two
    // FillRect calls belong to this drawing alone and stand for the two selected anchors.
    const double none[4] = {0, 0, 0, 0};
    dc.clear();
    b->DrawHandles(1000, &dc, -50, -200, 400, 400, 2, 0, none);
    EXPECT_EQ(b->GetSelectedCount(), 2u);
    EXPECT_EQ(dc.callsOf(drawfilter::platform::DrawOp::FillRect).size(), 2u);
    b->ClearSelection();
    EXPECT_EQ(b->GetSelectedCount(), 0u);
}
