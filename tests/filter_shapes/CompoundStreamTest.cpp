// Every compound class inside a drawing's FLAT stream: written, read back by the
// group reader and written again byte for byte.
#include "CompoundTestUtil.h"
#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GGPath.h"
#include "filter/shapes/GMix.h"
#include "filter/shapes/GNewBezier.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ctest;

namespace {
// Builds a group with eight direct members, one for each class under test, using parameters that
// differ from the defaults so that lost fields show up. The shapes use layer 0, which the test
// adds to the drawing. The caller receives the group and hands it to the domain.
GGroup* AllCompoundShapes()
{
    GGroup* root = new GGroup();
    // ASSERT_NE needs a function returning void, which this lambda is and the builder is not. A
    // failure leaves only the lambda, so building goes on.
    auto add = [&](GGraph* g) {
        g->SetLayerId(0);
        ASSERT_NE(root->AddTail(g), nullptr) << g->Type();
    };
    GPolygon* poly = new GPolygon();
    PolygonParams pp;
    poly->GetPolygonParams(pp);
    pp.radius = 700;
    pp.edge = 6;
    poly->SetPolygonParams(pp);
    add(poly);
    GRectangle* rect = new GRectangle();
    RectParams rp;
    GRectangle::InitRectParams(&rp);
    rp.width = 900;
    rp.height = 400;
    rp.radius = 120;
    rect->SetRectParams(rp);
    rect->Rotate(GPoint(), 0.4);
    add(rect);
    GNewBezier* bez = new GNewBezier();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 500.0}, {500.0, 500.0}, {500.0, 0.0}})
        bez->AddPoint(new GPoint(x, y));
    add(bez);
    GDrill* drill = new GDrill();
    DrillParams dp;
    drill->GetDrillParams(dp);
    dp.point = GPoint(5, 6, 0, 10000);
    dp.drill_time = 250;
    drill->SetDrillParams(dp);
    add(drill);
    GDelay* delay = new GDelay();
    uint32_t t = 1500;
    delay->SetDelayTime(t);
    add(delay);
    GMix* mix = new GMix();
    GLine* part = new GLine();
    part->AddPoint(new GPoint(0, 0));
    part->AddPoint(new GPoint(800, 0));
    mix->AddMember(part);
    GEllipse* arc = new GEllipse();
    ArcParams ap;
    InitArcParams(&ap);
    ap.radius_a = ap.radius_b = 400;
    ap.angle1 = 0;
    ap.angle2 = 1;
    arc->SetArc(ap);
    mix->AddMember(arc);
    LeadParams lp;
    InitLeadParams(&lp);
    lp.head_lead = 1;
    lp.head_lead_length = 100;
    mix->SetMixParams(lp);
    add(mix);
    GArray* array = new GArray();
    ArrayParamBlock ar;
    InitPointBlock(&ar);
    ar.row = 2;
    ar.column = 3;
    array->SetArrayParams(ar);
    array->SetLayerId(0);
    // The polygon already sits in the root group, so the array gets its own copy; one object in
    // both places would have two owners. The drill is copied for the same reason.
    GPolygon* inner = new GPolygon(*poly);
    inner->SetLayerId(0);
    array->AddMember(inner);
    GDrill* left = new GDrill(*drill);
    left->SetLayerId(0);
    array->AddLeftover(left);
    add(array);
    GGPath* path = new GGPath();
    // The braces zero the fields that are not set, so the segment starts at (0, 0) and no
    // indeterminate bytes reach the stream.
    PathElement seg{};
    seg.type = 1;
    seg.end_x = 1000;
    path->AddElement(new PathElement(seg));
    PathElement arcEl{};
    arcEl.type = 0;
    arcEl.direction = 1;
    // The arc starts where the segment ended, at (1000, 0).
    arcEl.start_x = 1000;
    arcEl.end_y = 1000;
    arcEl.radius = 1000;
    path->AddElement(new PathElement(arcEl));
    add(path);
    return root;
}
} // namespace

TEST(CompoundStream, EveryClassSurvivesTheDrawingStream)
{
    // Needed before ReadFlat, which has to create each shape from the type number in its record.
    RegisterShapeClasses();
    GDomain d;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    d.AddLayer(layer);
    d.SetRootGroup(AllCompoundShapes());
    uint8_t* first = nullptr;
    ASSERT_EQ(d.WriteFlat(&first), FLAT_OK);
    uint32_t size;
    // The total size is stored at byte 8 of the stream; memcpy reads it without relying on
    // alignment.
    std::memcpy(&size, first + 8, 4);

    GDomain back;
    // ReadFlat takes the address of the pointer, so a separate one is passed and first stays
    // usable for the comparison and the free.
    const uint8_t* p = first;
    ASSERT_EQ(back.ReadFlat(&p, size), FLAT_OK);
    ASSERT_NE(back.GetRootGroup(), nullptr);
    // Shapes inside the mix and the array are not counted, only the eight at the top.
    EXPECT_EQ(back.GetRootGroup()->CountMembers(false), 8u);
    uint8_t* second = nullptr;
    ASSERT_EQ(back.WriteFlat(&second), FLAT_OK);
    std::vector<uint8_t> a(first, first + size), b(second, second + size);
    EXPECT_EQ(FirstDifference(a, b), -1);
    std::free(first);
    std::free(second);
}
