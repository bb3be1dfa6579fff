/*
 * Covers the drill, a single point with a time, and the delay, which has a time but no geometry.
 * Records are checked at fixed byte offsets, rebuilt through the factory and written again, so
 * equal bytes stand for equal state. Drawing goes to a RecordingDrawContext that accumulates
 * calls, hence the clear() before a new count. The last test starts from initialised records
 * instead of objects.
 */
#include "CompoundTestUtil.h"
#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctest;
using namespace drawfilter::platform;

namespace {
// Reads the current parameters first, so fields not set here keep their defaults. Layer 0 is the
// id that the preview test later gives its layer.
GDrill DrillAt(double x, double y, uint32_t time = 0)
{
    GDrill d;
    d.SetLayerId(0);
    DrillParams p;
    d.GetDrillParams(p);
    p.point = GPoint(x, y, 0, 10000);
    p.drill_time = time;
    d.SetDrillParams(p);
    return d;
}
} // namespace

TEST(GDrill, RecordRoundTripAndLayout)
{
    GDrill d;
    // A newly constructed drill has strength 0, while one built from an initialised record has
    // 10000, as the last test shows.
    EXPECT_EQ(d.Point().strength, 0u);
    EXPECT_EQ(d.ExplodeMask(), 0xF0u);
    d = DrillAt(1.5, -2.5, 4321);
    d.SetColor(0x123456);
    d.SetName(u"drill");
    auto rec = Record(d);
    ASSERT_TRUE(HeadIs(rec, 7, 2464));
    EXPECT_EQ(F64At(rec, 2424), 1.5);
    EXPECT_EQ(F64At(rec, 2432), -2.5);
    EXPECT_EQ(U32At(rec, 2448), 10000u);
    EXPECT_EQ(U32At(rec, 2456), 4321u);
    EXPECT_EQ(U32At(rec, 24), 0x123456u);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    // Comparing whole records also covers fields without a check of their own, such as the name.
    EXPECT_EQ(Record(*back), rec);
    delete back;
    // An invalid object reports a size of 0, so a caller that asks for the size first has nothing
    // to write.
    d.SetValid(0);
    EXPECT_EQ(d.WriteFlat(0, nullptr), 0u);
    rec.resize(2460);
    // The size field is shortened along with the buffer. Header and length still agree, so the
    // rejection comes from 2460 being too small for a drill.
    PutU32At(rec, 8, 2460);
    EXPECT_EQ(FromRecord(rec), nullptr);
}

TEST(GDrill, TransformsOfThePoint)
{
    {
        // The mirror line is y = 2x + 1. Point (1, 3) lies on it and stays, while (1, 1) moves by
        // (-1.6, 0.8) to (-0.6, 1.8).
        GDrill a = DrillAt(1, 3), b = DrillAt(1, 1);
        a.Mirror(GPoint(0, 1), GPoint(1, 3));
        b.Mirror(GPoint(0, 1), GPoint(1, 3));
        EXPECT_NEAR(a.Point().x, 1.0, 1e-12);
        EXPECT_NEAR(a.Point().y, 3.0, 1e-12);
        EXPECT_NEAR(b.Point().x, -0.6, 1e-12);
        EXPECT_NEAR(b.Point().y, 1.8, 1e-12);
    }
    {   // Both shear factors: y uses the sheared x.
        GDrill d = DrillAt(2, 3);
        // x = 2 + 1*3 = 5, then y = 3 + 2*5 = 13; the old x would give 7.
        d.Shear(GPoint(0, 0), 1, 2);
        EXPECT_DOUBLE_EQ(d.Point().x, 5.0);
        EXPECT_DOUBLE_EQ(d.Point().y, 13.0);
    }
    {
        GDrill d = DrillAt(2, 3);
        // A factor of 0 leaves the coordinate alone instead of collapsing it onto the centre,
        // which would give x = 1.
        d.Scale(GPoint(1, 1), 0, 0);
        EXPECT_DOUBLE_EQ(d.Point().x, 2.0);
        // About (1, 1): x = 1 + 1*3 = 4 and y = 1 + 2*(-1) = -1. The quarter turn then takes (4,
        // -1) to (1, 4).
        d.Scale(GPoint(1, 1), 3, -1);
        EXPECT_DOUBLE_EQ(d.Point().x, 4.0);
        EXPECT_DOUBLE_EQ(d.Point().y, -1.0);
        d.Rotate(GPoint(0, 0), kPi / 2);
        EXPECT_NEAR(d.Point().x, 1.0, 1e-12);
        EXPECT_NEAR(d.Point().y, 4.0, 1e-12);
        GBox b;
        d.GetBoundRect(b);
        EXPECT_NEAR(b.min.x, 1.0, 1e-12);
        EXPECT_NEAR(b.max.y, 4.0, 1e-12);
    }
}

TEST(GDrill, HitTestAndExplode)
{
    GDrill d = DrillAt(0, 0);
    double tol = 5;
    uint32_t flags = 1;
    // The distance is 5 and the comparison is strict, so this misses, and the miss clears the flag
    // passed in.
    EXPECT_EQ(d.HitTest(GPoint(3, 4), tol, flags, nullptr), 0);   // exactly at the tolerance
    EXPECT_EQ(flags, 0u);
    flags = 1;
    EXPECT_EQ(d.HitTest(GPoint(3, 3.9), tol, flags, nullptr), 1);
    flags = 6;
    tol = 10;
    GPoint out(9, 9);
    // A hit narrows tol from 10 to the distance found, 5, reduces flags from 6 to 2 and returns
    // the drill's own point, not the queried one.
    EXPECT_EQ(d.HitTest(GPoint(3, 4), tol, flags, &out), 1);
    EXPECT_EQ(flags, 2u);
    EXPECT_DOUBLE_EQ(tol, 5.0);
    EXPECT_EQ(out.x, 0.0);
    GGroup g;
    for (ExplodeMode mask : {ExplodeMode::Generate, ExplodeMode::Flatten, ExplodeMode::Output})
        d.Explode(&g, nullptr, mask);
    EXPECT_EQ(g.CountMembers(false), 3u);
    // A null target must be tolerated; the check is that the call returns.
    d.Explode(nullptr, nullptr, ExplodeMode::Output);
}

TEST(GDrill, PreviewMarksAndHeads)
{
    GDrill d = DrillAt(100000, 50000);
    d.SetColor(0x0000FF);
    RecordingDrawContext dc(200, 200);
    d.DrawPreview(1000, &dc, 0, 0, 200, 200);
    EXPECT_TRUE(dc.callsOf(DrawOp::Ellipse).empty());   // far outside the view
    dc.clear();
    d.DrawPreview(1, &dc, 0, 0, 100, 100);          // s*x = 100 = origin + w: on the edge
    auto e = dc.callsOf(DrawOp::Ellipse);
    ASSERT_EQ(e.size(), 1u);
    // At 0.001 pixel per unit the centre is x = 100 and, with y counted from the bottom, 100 - 50
    // = 50. The mark reaches 2 pixels each way.
    EXPECT_EQ(e[0].args, (std::vector<int32_t>{98, 52, 102, 48}));
    EXPECT_EQ(e[0].pen.color, 0x0000FFu);
    dc.clear();
    // One pixel narrower puts x = 100 beyond the edge, so the mark disappears.
    d.DrawPreview(1, &dc, 0, 0, 99, 100);
    EXPECT_TRUE(dc.callsOf(DrawOp::Ellipse).empty());

    // Extra marks for the heads that the layer selects, when the drawing asks for them.
    GDomain domain;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    layer->SetLaserWay(0x9);
    domain.AddLayer(layer);
    d.SetDomain(&domain);
    dc.clear();
    d.DrawPreview(1, &dc, 0, 0, 100, 100);
    EXPECT_EQ(dc.callsOf(DrawOp::Ellipse).size(), 1u);   // switch off
    domain.SetMultiHeadPreview(1);
    domain.SetHeadSpacing(-10000);
    domain.SetHeadOffset(0);
    dc.clear();
    // The view is widened to 200 because the shifted mark starts at x = 128. The three ellipses
    // are the plain mark plus one for each bit set in 0x9.
    d.DrawPreview(1, &dc, 0, 0, 200, 200);
    e = dc.callsOf(DrawOp::Ellipse);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].args[0], 98);       // bit 1: no shift
    EXPECT_EQ(e[2].args[0], 98 + 30);  // bit 8: three spacings of -10 pixels moved the origin left
}

TEST(GDelay, RecordExplodeAndInertness)
{
    GDelay d;
    d.SetLayerId(0);
    EXPECT_EQ(d.Type(), uint32_t(GT_DELAY));
    EXPECT_FALSE(d.IsMovable());
    uint32_t t = 987654;
    d.SetDelayTime(t);
    auto rec = Record(d);
    ASSERT_TRUE(HeadIs(rec, 18, 2440));
    EXPECT_EQ(U32At(rec, 2424), 987654u);
    // Bytes 2428 to 2439 are ignored on reading.
    auto noisy = rec;
    // Rewriting must reproduce the original record, so noise in these bytes is not carried along.
    for (size_t i = 2428; i < 2440; ++i)
        noisy[i] = 0xAB;
    GGraph* back = FromRecord(noisy);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), rec);
    delete back;

    GGroup g;
    // These modes add nothing, though a drill does answer Generate and Flatten. The five modes
    // below add one member each.
    for (ExplodeMode mask : {ExplodeMode::Generate, ExplodeMode::Flatten, ExplodeMode::Expand, ExplodeMode::Solid})
        d.Explode(&g, nullptr, mask);
    EXPECT_EQ(g.CountMembers(false), 0u);
    for (ExplodeMode mask : {ExplodeMode::Lines, ExplodeMode::Exact, ExplodeMode::Grey, ExplodeMode::Machine, ExplodeMode::Output})
        d.Explode(&g, nullptr, mask);
    EXPECT_EQ(g.CountMembers(false), 5u);

    // Starting away from the origin shows that the box is left untouched rather than reset to
    // zero.
    GBox box(GPoint(7, 7), GPoint(8, 8));
    d.GetBoundRect(box);
    EXPECT_EQ(box.min.x, 7.0);
    // Even a huge tolerance gives no hit, and unlike a drill's miss the flags stay as they were.
    double tol = 1e9;
    uint32_t flags = 15;
    EXPECT_EQ(d.HitTest(GPoint(0, 0), tol, flags, nullptr), 0);
    EXPECT_EQ(flags, 15u);
    GPoint mark(5, 5);
    d.GetMarkPoint(mark);
    EXPECT_EQ(mark.x, 0.0);
    EXPECT_EQ(mark.strength, 10000u);
}

#include "filter/core/FlatGraphRecord.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"
#include "filter/shapes/FlatDelayRecord.h"
#include "filter/shapes/FlatDrillRecord.h"
#include "filter/shapes/FlatPolygonRecord.h"
#include "filter/shapes/FlatRectangleRecord.h"

TEST(RecordInitialisers, BuildTheCompoundClasses)
{
    std::vector<uint8_t> r(kFlatDrillSize);
    InitFlatDrillRecord(r.data());
    std::unique_ptr<GGraph> g(FromRecord(r));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<GDrill*>(g.get())->Point().strength, 10000u);
    EXPECT_EQ(g->ExplodeMask(), 0xF0u);

    // The initialiser receives only a pointer, so the buffer must already have the size of its
    // class. Each reset also frees the previous object.
    r.assign(kFlatDelaySize, 0);
    InitFlatDelayRecord(r.data());
    g.reset(FromRecord(r));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Type(), uint32_t(GT_DELAY));

    r.assign(kFlatPolygonSize, 0);
    InitFlatPolygonRecord(r.data());
    g.reset(FromRecord(r));
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<GPolygon*>(g.get())->Rotation(), kPi / 2);
    EXPECT_EQ(static_cast<GPolygon*>(g.get())->Edges(), 5u);

    r.assign(kFlatRectangleSize, 0);
    InitFlatRectangleRecord(r.data());
    g.reset(FromRecord(r));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Type(), uint32_t(GT_RECTANGLE));
}
