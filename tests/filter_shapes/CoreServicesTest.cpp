// The core services as the shapes use them: explosion with arc fitting and scan
// compensation, segment tests, labels, vertex handles of combined groups, and the
// FLAT round trip of a drawing made of every shape class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/FlatLayerRecord.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/platform/RasterDrawContext.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GText.h"
#include "filter/shapes/ShapeRegistry.h"
#include "filter/shapes/TextParams.h"
#include "filter/shapes/FlatArcRecord.h"
#include "filter/shapes/FlatLineRecord.h"

using namespace drawfilter::platform;

namespace {
struct Registered {
    Registered() { RegisterShapeClasses(); }
} g_registered;

GLine* Polyline(const std::vector<std::pair<double, double>>& pts, uint32_t layer = 1)
{
    auto* l = new GLine();
    l->SetLayerId(layer);
    for (auto& p : pts)
        l->AddPoint(new GPoint(p.first, p.second));
    return l;
}

std::vector<GPoint> PointsOf(const GLine* l)
{
    std::vector<GPoint> v;
    for (auto p = l->GetHeadPosition(); p; p = l->GetNextPosition(p))
        v.push_back(**p);
    return v;
}

GLine* OnlyLine(GGroup& g)
{
    auto pos = g.FirstMember();
    EXPECT_NE(pos, nullptr);
    EXPECT_EQ(g.NextMember(pos), nullptr);
    return pos ? dynamic_cast<GLine*>(*pos) : nullptr;
}

GLayer* Layer(uint32_t id, uint32_t speed)
{
    FlatLayerRecord r;
    InitFlatLayerRecord(&r);
    r.id = id;
    r.speed = speed;
    return new GLayer(r);
}

// A drawing with one layer of the given speed and the compensation entry
// 0 <= v < 5: row shift 0.002, constant shift 0.001.
struct ScanDomain {
    GDomain domain;
    ScanDomain()
    {
        domain.AddLayer(Layer(1, 3000));
        GDomain::ScanCompensation s;
        s.lower = 0.0;
        s.upper = 5.0;
        s.rowShift = 0.002;
        s.constShift = 0.001;
        domain.SetScanCompensation(0, s);
        domain.SetRootGroup(new GGroup());
    }
};

// A hatch-like row line built by value, its row starts moves (strength 0): kept packed.
GLine* PackedRows(const std::vector<std::pair<double, double>>& pts)
{
    auto* l = new GLine();
    l->SetLayerId(1);
    for (size_t i = 0; i < pts.size(); ++i)
        l->AddPointValue(GPoint(pts[i].first, pts[i].second, 0, i % 2 ? kFullStrength : 0));
    return l;
}

std::vector<double> ShiftsAfterScanExplode(GLine* row, GDomain& domain, bool lineInDrawing)
{
    row->SetWorkMethod(1);
    // Read by value, so that a packed line stays packed until it is exploded.
    std::vector<GPoint> before;
    for (const ShapeVertex& v : row->Vertices())
        before.push_back(GPoint(v.x, v.y, v.z, v.strength));
    GGroup target;
    if (lineInDrawing)
        domain.GetRootGroup()->AddTail(row);
    else
        target.SetDomain(&domain);
    row->Explode(&target, nullptr, ExplodeMode::Lines);
    GLine* out = OnlyLine(target);
    std::vector<double> shifts;
    if (!out)
        return shifts;
    const std::vector<GPoint> after = PointsOf(out);
    EXPECT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        EXPECT_EQ(after[i].y, before[i].y);
        EXPECT_EQ(after[i].strength, before[i].strength);
        shifts.push_back(after[i].x - before[i].x);
    }
    if (!lineInDrawing)
        delete row;
    return shifts;
}
} // namespace

TEST(ScanCompensation, ShiftsTheRowsOfTheExplodedCopyByTheDrawingsTable)
{
    // Rows y = 0, 0, 1, 1, the first running towards +x: -1 + 1, -1 + 1, +1 + 1, +1 + 1.
    for (bool inDrawing : {true, false}) {
        ScanDomain d;
        GLine* row = Polyline({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
        EXPECT_EQ(ShiftsAfterScanExplode(row, d.domain, inDrawing), (std::vector<double>{0, 0, 2, 2})) << inDrawing;
    }
    // First row towards -x: the row shift changes sign.
    ScanDomain d;
    GLine* back = Polyline({{10, 0}, {0, 0}, {0, 1}, {10, 1}});
    EXPECT_EQ(ShiftsAfterScanExplode(back, d.domain, true), (std::vector<double>{2, 2, 0, 0}));
    // A layer whose speed fits no entry keeps the rows where they are.
    ScanDomain slow;
    (*slow.domain.LayerById(1))->SetSpeed(9000);
    GLine* still = Polyline({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
    EXPECT_EQ(ShiftsAfterScanExplode(still, slow.domain, true), (std::vector<double>{0, 0, 0, 0}));
}

// A hatch's row line keeps its points packed, moves included: the exploded copy
// gets the same shifts and strengths as a listed line, and the kept line stays packed.
TEST(ScanCompensation, PackedRowsShiftAsListedOnes)
{
    const std::vector<std::pair<double, double>> forward = {{0, 0}, {10, 0}, {10, 1}, {0, 1}, {0, 2}, {10, 2}};
    const std::vector<std::pair<double, double>> backward = {{10, 0}, {0, 0}, {0, 1}, {10, 1}};
    for (bool inDrawing : {true, false}) {
        ScanDomain d;
        GLine* row = PackedRows(forward);
        ASSERT_TRUE(row->IsPacked());
        EXPECT_EQ(ShiftsAfterScanExplode(row, d.domain, inDrawing), (std::vector<double>{0, 0, 2, 2, 0, 0})) << inDrawing;
        if (inDrawing) {
            EXPECT_TRUE(row->IsPacked());
        }
    }
    ScanDomain d;
    EXPECT_EQ(ShiftsAfterScanExplode(PackedRows(backward), d.domain, true), (std::vector<double>{2, 2, 0, 0}));
    ScanDomain one;
    EXPECT_EQ(ShiftsAfterScanExplode(PackedRows({{5, 5}}), one.domain, true), (std::vector<double>{-1 + 1}));
}

TEST(ArcFittingExplode, SparseSquareKeepsItsCorners)
{
    // 10 mm square of 5 points, solid with Smooth_Dash: the default fitting route.
    std::unique_ptr<GLine> square(Polyline({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}));
    ASSERT_TRUE(square->IsClosed());
    GGroup target;
    square->Explode(&target, nullptr, ExplodeMode::Lines);
    GLine* out = OnlyLine(target);
    ASSERT_NE(out, nullptr);
    const std::vector<GPoint> pts = PointsOf(out);
    const std::vector<GPoint> want = PointsOf(square.get());
    ASSERT_EQ(pts.size(), want.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(pts[i].y, want[i].y, 1e-6) << i;
    }
}

TEST(IntersectSegment, PolylineThroughABox)
{
    const GBox box(GPoint(0, 0), GPoint(10, 10));
    struct Case {
        std::vector<std::pair<double, double>> pts;
        int want;
    };
    const Case cases[] = {
        {{{-5, 5}, {5, 5}}, 1},            // crosses the left edge
        {{{2, 2}, {8, 8}}, 3},             // wholly inside
        {{{20, 20}, {30, 30}}, 0},         // boxes apart
        {{{-5, -5}, {-5, 20}, {20, 20}}, 0},  // boxes overlap, segments stay outside
        {{{0, -5}, {0, 5}}, 2},            // runs along the left edge
        {{{-5, 5}}, 0},                    // one point has no segment
    };
    for (const Case& c : cases) {
        std::unique_ptr<GLine> l(Polyline(c.pts));
        EXPECT_EQ(GGraph::IntersectSegment(l.get(), box, 0, GVector()), c.want) << c.pts.size();
    }
    // The box moved by the offset: a line at x = 25 crosses it only moved by 20.
    std::unique_ptr<GLine> far(Polyline({{25, -5}, {25, 5}}));
    EXPECT_EQ(GGraph::IntersectSegment(far.get(), box, 0, GVector(20, 0)), 0);
    EXPECT_EQ(GGraph::IntersectSegment(far.get(), box, 1, GVector(20, 0)), 1);
    EXPECT_EQ(GGraph::IntersectSegment(nullptr, box, 0, GVector()), 0);
}

namespace {
// Outline of the text tests: the frame as one closed polyline.
bool FrameOutline(const GText& t, double* factor, GGroup* out)
{
    *factor = 1.0;
    GLine* l = new GLine();
    l->SetLayerId(t.LayerId());
    for (int i = 0; i <= 4; ++i)
        l->AddPoint(new GPoint(t.Frame(i & 3).x, t.Frame(i & 3).y));
    if (!out->AddTail(l))
        delete l;
    return true;
}
} // namespace

TEST(TextIntersects, SelectedTextMeetsACrossingLineAtTheCrossing)
{
    const GText::OutlineGenerator old = GText::GetOutlineGenerator();
    GText::SetOutlineGenerator(FrameOutline);
    GGroup drawing;
    auto* text = new GText();  // frame (0, 0) to (25400, 25400)
    text->SetLayerId(1);
    ASSERT_NE(drawing.AddTail(text), nullptr);
    text->SetSelected(1);
    GBox box;
    text->GetBoundRect(box);  // the outline is made while the text is selected
    ASSERT_NE(text->GetGeometry(), nullptr);

    std::unique_ptr<GLine> crossing(Polyline({{-1000, 5000}, {1000, 5000}}));
    GPoint at(-1, -1);
    EXPECT_EQ(text->Intersects(crossing.get(), 0, GVector(), &at), 1);
    EXPECT_NEAR(at.x, 0.0, 1e-6);
    EXPECT_NEAR(at.y, 5000.0, 1e-6);

    // With the text moved by the offset, the line meets its right edge at x = 1000 - 1000.
    std::unique_ptr<GLine> right(Polyline({{-30000, 7000}, {-20000, 7000}}));
    EXPECT_EQ(text->Intersects(right.get(), 0, GVector(), &at), 0);
    EXPECT_EQ(text->Intersects(right.get(), 1, GVector(-50000, 0), &at), 1);
    EXPECT_NEAR(at.x, -24600.0, 1e-6);
    EXPECT_NEAR(at.y, 7000.0, 1e-6);

    std::unique_ptr<GLine> away(Polyline({{30000, 0}, {40000, 10}}));
    EXPECT_EQ(text->Intersects(away.get(), 0, GVector(), &at), 0);
    EXPECT_EQ(text->Intersects(nullptr, 0, GVector(), &at), 0);
    GText::SetOutlineGenerator(old);
}

TEST(DrawShowText, LabelAtTheBoxCentreInGreenAndFromTheMaster)
{
    GGroup drawing;
    GLine* l = Polyline({{0, 0}, {100000, 0}, {100000, 50000}});
    drawing.AddTail(l);
    l->SetShowText(u"A1");
    RecordingDrawContext dc(2000, 2000);
    l->DrawShowText(10.0, &dc, 0, 0, 2000, 2000, 30, 0, nullptr, nullptr);
    EXPECT_TRUE(dc.callsOf(DrawOp::TextOut).empty()) << "no label without bShowTextFLAG";

    l->SetShowTextFlag(1);
    l->DrawShowText(10.0, &dc, 0, 0, 2000, 2000, 30, 0, nullptr, nullptr);
    auto texts = dc.callsOf(DrawOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"A1");
    // Centre (50000, 25000) at s = 0.01: (500, 2000 - 250).
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{500, 1750}));
    EXPECT_EQ(texts[0].textColor, 0x008000u);
    auto fonts = dc.callsOf(DrawOp::SelectFont);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts[0].text, u"Arial");

    // Outside the view and not a preview: nothing.
    dc.clear();
    l->DrawShowText(10.0, &dc, 5000, 5000, 100, 100, 30, 0, nullptr, nullptr);
    EXPECT_TRUE(dc.callsOf(DrawOp::TextOut).empty());

    // A copy shows its master's label; a green object gets it in red.
    GLine* copy = Polyline({{0, 0}, {100000, 0}});
    drawing.AddTail(copy);
    copy->SetCopyNumber(1);
    copy->SetMaster(l);
    copy->SetShowTextFlag(1);
    copy->SetColor(0x008000);
    copy->DrawShowText(10.0, &dc, 0, 0, 2000, 2000, 30, 0, nullptr, nullptr);
    texts = dc.callsOf(DrawOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"A1");
    EXPECT_EQ(texts[0].textColor, 0x0000FFu);
    EXPECT_EQ(std::u16string(copy->ShowText()), u"A1");

    // A master without a label clears the copy's switch.
    l->SetShowText(u"");
    dc.clear();
    copy->DrawShowText(10.0, &dc, 0, 0, 2000, 2000, 30, 0, nullptr, nullptr);
    EXPECT_TRUE(dc.callsOf(DrawOp::TextOut).empty());
    EXPECT_EQ(copy->ShowTextFlag(), 0u);
}

TEST(GroupHandles, CombinedGroupMarksEveryVertexOfEverySelectedPolyline)
{
    GGroup drawing;
    auto* combined = new GGroup();
    combined->SetCombinationFlag(1);
    combined->SetLayerId(1);
    GLine* a = Polyline({{0, 0}, {10000, 0}, {10000, 10000}});
    GLine* b = Polyline({{20000, 0}, {30000, 0}, {30000, 10000}, {20000, 10000}});
    combined->AddTail(a);
    combined->AddTail(b);
    drawing.AddTail(combined);
    a->SetSelected(1);
    b->SetSelected(1);
    ASSERT_EQ(combined->SelectedCount(), 2u);

    const double everything[4] = {-1, -1, 40000, 20000};
    RecordingDrawContext dc(1000, 1000);
    combined->DrawHandles(10, &dc, 0, 0, 1000, 1000, 2, 0xFFFFFF, everything);
    EXPECT_EQ(a->HandleCount(), 3u);
    EXPECT_EQ(b->HandleCount(), 4u);
    EXPECT_EQ(dc.callsOf(DrawOp::FillRect).size(), 7u);

    // A member asked by itself in a multi-selection shows only its first vertex.
    dc.clear();
    a->DrawHandles(10, &dc, 0, 0, 1000, 1000, 2, 0xFFFFFF, everything);
    EXPECT_EQ(dc.callsOf(DrawOp::FillRect).size(), 0u);
    EXPECT_EQ(dc.callsOf(DrawOp::Rectangle).size(), 1u);

    // Node drag draws the segments beside the marked vertices, moved.
    combined->DrawHandles(10, &dc, 0, 0, 1000, 1000, 2, 0xFFFFFF, everything);
    dc.clear();
    combined->DrawNodeDrag(10, &dc, 0, 0, 1000, 1000, 0xFFFFFF, GVector(1000, 0));
    const auto lines = dc.callsOf(DrawOp::LineTo);
    // a: 2 + 2 + 1 ends; b (open, 4 points): 1 + 2 + 2 + 1.
    EXPECT_EQ(lines.size(), 4u + 6u);
    ASSERT_FALSE(lines.empty());
    // From (0, 0) moved by 1000 to its neighbour (10000, 0), at 0.01 pixel per unit.
    EXPECT_EQ(lines[0].args, (std::vector<int32_t>{10, 1000, 100, 1000}));
    combined->ClearNodeSelection();
    EXPECT_EQ(a->HandleCount(), 0u);
    EXPECT_EQ(b->HandleCount(), 0u);
    dc.clear();
    combined->DrawNodeDrag(10, &dc, 0, 0, 1000, 1000, 0xFFFFFF, GVector(1000, 0));
    EXPECT_TRUE(dc.callsOf(DrawOp::LineTo).empty());

    // Without the combination flag a group draws no vertex handles.
    combined->SetCombinationFlag(0);
    dc.clear();
    combined->DrawHandles(10, &dc, 0, 0, 1000, 1000, 2, 0xFFFFFF, everything);
    EXPECT_TRUE(dc.calls().empty());
}

namespace {
std::vector<uint8_t> FlatOf(GDomain& d)
{
    uint8_t* buf = nullptr;
    EXPECT_EQ(d.WriteFlat(&buf), FLAT_OK);
    if (!buf)
        return {};
    uint32_t total;
    std::memcpy(&total, buf + 8, 4);
    std::vector<uint8_t> out(buf, buf + total);
    std::free(buf);
    return out;
}

template <typename T> T* Named(T* g, const char16_t* name)
{
    g->SetName(name);
    g->SetPathName(u"C:/drawings/part.plt");
    g->SetShopId(u"S-17");
    g->SetShowText(u"L");
    g->SetShowTextFlag(1);
    g->SetLabelPoint(GPoint(12, 34, 0, 10000));
    g->SetColor(0x00FF8040);
    g->SetNestPriority(7);
    return g;
}
} // namespace

TEST(FlatRoundTrip, DrawingOfEveryShapeClassIsWrittenBackByteForByte)
{
    GDomain first;
    first.AddLayer(Layer(1, 80000));
    first.AddLayer(Layer(2, 40000));
    auto* root = new GGroup();

    GLine* line = Named(Polyline({{0, 0}, {5000, 0}, {5000, 5000}, {0, 0}}, 1), u"line");
    LeadParams lead;
    InitLeadParams(&lead);
    lead.head_lead = 1;
    lead.head_lead_length = 2000;
    line->SetLeadParams(lead);
    line->SetFitParams(0.2, 0.004, 1);
    root->AddTail(line);

    auto* arc = Named(new GEllipse(), u"arc");
    ArcParams ap;
    InitArcParams(&ap);
    ap.center = GPoint(1000, 2000);
    ap.radius_a = 3000;
    ap.radius_b = 1500;
    ap.rotate = 0.3;
    ap.angle1 = 0.1;
    ap.angle2 = 2.0;
    arc->SetArc(ap);
    arc->SetLayerId(2);
    root->AddTail(arc);

    auto* bezier = Named(new GBezier(), u"bezier");
    bezier->SetLayerId(2);
    for (auto p : {GPoint(0, 0), GPoint(100, 900), GPoint(900, 900), GPoint(1000, 0)})
        bezier->AddPoint(new GPoint(p));
    root->AddTail(bezier);

    auto* text = Named(new GText(), u"text");
    TextParams tp;
    InitHpglTextAttr(&tp);
    const char16_t words[] = u"Schild 7";
    std::memcpy(tp.content, words, sizeof words);
    tp.adjust[1].x = 50800;
    tp.adjust[2].x = 50800;
    text->SetTextParams(tp);
    text->SetLayerId(1);
    root->AddTail(text);

    auto* nested = Named(new GGroup(), u"group");
    nested->SetCombinationFlag(1);
    nested->SetLayerId(1);
    nested->AddTail(Named(Polyline({{-10, -10}, {-20, -30}}, 2), u"inner"));
    root->AddTail(nested);

    first.SetRootGroup(root);
    const std::vector<uint8_t> written = FlatOf(first);
    ASSERT_GT(written.size(), 16u);

    GDomain second;
    const uint8_t* data = written.data();
    ASSERT_EQ(second.ReadFlat(&data, uint32_t(written.size())), FLAT_OK);
    ASSERT_NE(second.GetRootGroup(), nullptr);
    EXPECT_EQ(second.GetRootGroup()->CountMembers(true), 5u);
    const std::vector<uint8_t> again = FlatOf(second);
    ASSERT_EQ(again.size(), written.size());
    EXPECT_TRUE(again == written);
    for (size_t i = 0; i < written.size() && i < again.size(); ++i)
        if (written[i] != again[i]) {
            ADD_FAILURE() << "first difference at byte " << i;
            break;
        }
}

TEST(RecordInitialisers, BuildObjectsThroughTheirRecordConstructors)
{
    std::vector<uint8_t> line(kFlatLineInitSize);
    InitFlatLineRecord(line.data());
    const uint32_t one = 1;
    std::memcpy(line.data() + 2556, &one, 4);
    const double x = 1234.5;
    std::memcpy(line.data() + 2600, &x, 8);
    std::unique_ptr<GGraph> l(GLine::FromFlat(line.data(), uint32_t(line.size())));
    ASSERT_NE(l, nullptr);
    auto* asLine = dynamic_cast<GLine*>(l.get());
    ASSERT_NE(asLine, nullptr);
    ASSERT_EQ(asLine->GetPointCount(), 1u);
    EXPECT_EQ((*asLine->GetHeadPosition())->x, x);
    EXPECT_EQ(asLine->CombinationFlag(), 1u);
    EXPECT_EQ(asLine->LayerId(), 0xFFFFFFFFu);
    EXPECT_EQ(asLine->GetCornerKP(), 3u);

    std::vector<uint8_t> arc(kFlatArcSize);
    InitFlatArcRecord(arc.data());
    const double r = 500.0;
    std::memcpy(arc.data() + 2456, &r, 8);
    std::memcpy(arc.data() + 2464, &r, 8);
    std::unique_ptr<GGraph> e(GEllipse::FromFlat(arc.data(), uint32_t(arc.size())));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Type(), 8u);
    EXPECT_EQ(e->ExplodeMask(), 0xFAu);
    // Written back, the record keeps what the initialiser and the caller put in.
    std::vector<uint8_t> back(e->WriteFlat(0, nullptr));
    ASSERT_EQ(back.size(), arc.size());
    e->WriteFlat(uint32_t(back.size()), back.data());
    EXPECT_EQ(std::memcmp(back.data() + 2424, arc.data() + 2424, 80), 0);
}

TEST(DrawShowText, MappedDrawingStretchesTheRenderedLabelUpsideDown)
{
    GGroup drawing;
    GLine* l = Polyline({{0, 0}, {40000, 0}, {40000, 20000}});
    drawing.AddTail(l);
    l->SetShowText(u"P7");
    l->SetShowTextFlag(1);
    l->SetLabelPoint(GPoint(3000, 2000));
    RecordingDrawContext map(1000, 1000);
    map.setMapping(Mapping{0.01, -0.01, 100.0, 900.0});
    RasterDrawContext mem(400, 100);
    RecordingDrawContext dc(1000, 1000);
    l->DrawShowText(1.0, &dc, 0, 0, 0, 0, 20000, 1, &map, &mem);
    const auto stretched = dc.callsOf(DrawOp::StretchImage);
    ASSERT_EQ(stretched.size(), 1u);
    // Anchor (3000, 2000) mapped to (130, 880); the extent is flipped in y.
    EXPECT_EQ(stretched[0].args[0], 130);
    EXPECT_EQ(stretched[0].args[1], 880);
    EXPECT_GT(stretched[0].args[2], 1);
    EXPECT_LT(stretched[0].args[3], 0);
    // The text itself went onto the memory context, in green.
    bool green = false;
    for (int32_t y = 0; y < 100 && !green; ++y)
        for (int32_t x = 0; x < 400 && !green; ++x)
            green = mem.image().pixel(x, y) == 0x008000;
    EXPECT_TRUE(green);
    EXPECT_TRUE(dc.callsOf(DrawOp::TextOut).empty());
}
