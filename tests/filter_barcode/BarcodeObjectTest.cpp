// The barcode object: defaults, copies, the parameter record, transforms, the
// hit test, the output helpers and the content-element records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BarcodeTestSupport.h"
#include "filter/barcode/content/ContentFormat.h"
#include "filter/barcode/GBarcode.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GMix.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/LineTypeParams.h"
#include "filter/platform/FilterAngles.h"

using namespace barcodetest;

namespace {
// The first call has no buffer and only returns the size needed; the second writes the bytes.
// Tests compare two such records to prove that two barcodes hold the same values.
std::vector<uint8_t> Record(GBarcode& b)
{
    std::vector<uint8_t> out(b.WriteFlat(0, nullptr));
    b.WriteFlat(uint32_t(out.size()), out.data());
    return out;
}

// Compares the position only; tests that care about the strength check it on its own.
void ExpectPoint(const GPoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// Adds the corners (at,0), (at+100,0) and (at+100,100), and for a closed line repeats the first
// point as a fourth. The line is allocated here and goes to the group it is added to, so a caller
// must not keep it on the stack or reuse it in two groups.
GLine* Square(bool closed, double at = 0)
{
    GLine* l = new GLine();
    l->SetLayerId(0);
    l->AddPoint(new GPoint(at, 0));
    l->AddPoint(new GPoint(at + 100, 0));
    l->AddPoint(new GPoint(at + 100, 100));
    if (closed) l->AddPoint(new GPoint(at, 0));
    return l;
}
} // namespace

TEST(BarcodeObject, DefaultsOfTheObjectAndOfTheParameterRecord)
{
    GBarcode b;
    EXPECT_EQ(static_cast<GGraph&>(b).Type(), uint32_t(GT_BARCODE));   // the field Type is the symbology
    EXPECT_EQ(b.ExplodeMask(), 0x72u);
    EXPECT_TRUE(b.IsValid() && b.IsMovable() && !b.IsClosed());
    EXPECT_EQ(std::u16string(b.Text), u"TEXT");
    ExpectPoint(b.adjust[2], 10000, 10000, "frame corner");
    EXPECT_EQ(b.Height, 24500u);
    EXPECT_EQ(b.DM_Radius, 200u);
    EXPECT_EQ(b.IgnoreLB, 1u);
    EXPECT_EQ(b.center.strength, 0u);
    EXPECT_EQ(b.TextFont.layer_id, b.LayerId());

    // The record has defaults of its own that differ from those of the object: height 25400
    // against 24500, radius 165 against 200, centre strength 10000 against 0. The heights look
    // like a slip of digits, but both are pinned, so the two sets must not be merged.
    BarcodeParams p;
    EXPECT_EQ(p.Height, 25400u);
    EXPECT_EQ(p.DM_Radius, 165u);
    EXPECT_EQ(p.IgnoreLB, 0u);
    EXPECT_EQ(p.center.strength, 10000u);
    // The whole text is cleared, not only its first 1024 units.
    for (uint32_t i = 0; i < 3071; ++i) p.Text[i] = u'x';
    InitTextAttr(&p);
    EXPECT_EQ(std::u16string(p.Text), u"TEXT");
    EXPECT_EQ(p.Text[2000], 0);
}

TEST(BarcodeObject, CopiesAndTheParameterRecordKeepEveryField)
{
    GBarcode b;
    FillEveryField(b);
    b.SetShowTextFlag(0);
    ContentElement* counter = NewContentElement(CT_COUNTER);
    // A value other than the default makes the comparison notice a copy that creates new elements
    // instead of taking over their state.
    reinterpret_cast<CounterElement*>(counter)->value = 9;
    b.Elements.AddTail(counter);
    b.Elements.AddTail(NewContentElement(CT_SLICE));
    const std::vector<uint8_t> original = Record(b);

    GBarcode copy(b);
    EXPECT_EQ(Record(copy), original);
    std::unique_ptr<GGraph> clone(b.Clone());
    EXPECT_EQ(Record(*static_cast<GBarcode*>(clone.get())), original);

    // Through the record: every attribute but the common part of the graph.
    BarcodeParams p;
    b.GetBarcodeParams(p);
    EXPECT_EQ(p.Elements.GetCount(), 2u);
    GBarcode other;
    other.SetBarcodeParams(p);
    const std::vector<uint8_t> through = Record(other);
    ASSERT_EQ(through.size(), original.size());
    // The first 2424 bytes are left out because the parameters do not carry the common part, which
    // may differ in a fresh barcode. The size check before it keeps the comparison within both
    // buffers.
    EXPECT_EQ(0, std::memcmp(through.data() + 2424, original.data() + 2424, original.size() - 2424));

    // Elements go through the record only with ContentEnabled; a copy takes them anyway.
    b.ContentEnabled = 0;
    // p still holds two elements from the call above, so a count of 0 proves that the old list is
    // emptied and not merely left unfilled. The same goes for other two lines down.
    b.GetBarcodeParams(p);
    EXPECT_EQ(p.Elements.GetCount(), 0u);
    other.SetBarcodeParams(p);
    EXPECT_EQ(other.Elements.GetCount(), 0u);
    GBarcode copy2(b);
    EXPECT_EQ(copy2.Elements.GetCount(), 2u);
}

TEST(BarcodeObject, TwoCopiesOfOneCounterCountOnIndependently)
{
    EnvironmentScope scope;
    GBarcode b;
    b.ContentEnabled = 1;
    // The list stores pointers to the common head. The cast back to the full type fits only
    // because NewContentElement was asked for a counter, so the type must be known before any such
    // cast.
    CounterElement* c = reinterpret_cast<CounterElement*>(NewContentElement(CT_COUNTER));
    c->head.category = 2;
    c->value = 5;
    SetText(c->text, u"000");
    b.Elements.AddTail(&c->head);
    GBarcode first(b), second(b);
    // Each copy starts from 5: two passes bring first to 7 and one brings second to 6. With a
    // shared counter, second would print 008.
    first.UpdateVariableContent(1, 1, 0);
    first.UpdateVariableContent(1, 1, 0);
    second.UpdateVariableContent(1, 1, 0);
    EXPECT_EQ(std::u16string(first.Text), u"007");
    EXPECT_EQ(std::u16string(second.Text), u"006");
    EXPECT_EQ(std::u16string(b.Text), u"TEXT");
    // The passes on the copies must not write back into the element they were copied from.
    EXPECT_EQ(reinterpret_cast<CounterElement*>(*b.Elements.GetHeadPosition())->value, 5);
    // The state travels with the record too.
    std::vector<uint8_t> r = Record(first);
    // The record was taken at 7, so the next pass on the restored barcode has to print 008.
    std::unique_ptr<GBarcode> back(GBarcode::FromFlat(r.data(), uint32_t(r.size())));
    back->UpdateVariableContent(1, 1, 0);
    EXPECT_EQ(std::u16string(back->Text), u"008");
}

TEST(BarcodeObject, TransformsAndTheirRefusals)
{
    // Each case works on a fresh barcode whose adjust[2] is (10000,10000) and whose centre is
    // (0,0). error is the expected LastError: 0 for done, 2 for arguments that are refused, 1 for
    // a locked or not valid barcode. After a refusal both points must be where they were.
    struct Case {
        const char* what;
        void (*apply)(GBarcode&);
        uint32_t error;
        double corner2x, corner2y, centerX, centerY;
    };
    // In the double shear x becomes 10000 + 10000 = 20000 first, and y then uses it: 10000 + 20000
    // = 30000. One zero scale factor is accepted and flattens x onto 5000; two are refused. The
    // mirror at x = 100 takes 10000 to 200 - 10000 = -9800.
    const Case cases[] = {
        {"move", [](GBarcode& b) { b.Move(5, 5, 0); }, 0, 10005, 10005, 5, 5},
        {"rotate a quarter turn", [](GBarcode& b) { b.Rotate(GPoint(0, 0), kHalfPi); }, 0, -10000, 10000,
         0, 0},
        {"shear x", [](GBarcode& b) { b.Shear(GPoint(0, 0), 0.5, 0); }, 0, 15000, 10000, 0, 0},
        {"shear both, y from the new x", [](GBarcode& b) { b.Shear(GPoint(0, 0), 1, 1); }, 0, 20000, 30000, 0, 0},
        {"shear by zero", [](GBarcode& b) { b.Shear(GPoint(0, 0), 0, 0); }, 2, 10000, 10000, 0, 0},
        {"scale", [](GBarcode& b) { b.Scale(GPoint(0, 0), 2, 3); }, 0, 20000, 30000, 0, 0},
        {"scale by zero", [](GBarcode& b) { b.Scale(GPoint(0, 0), 0, 0); }, 2, 10000, 10000, 0, 0},
        {"scale onto the vertical", [](GBarcode& b) { b.Scale(GPoint(5000, 5000), 0, 1); }, 0, 5000, 10000, 5000,
         0},
        {"mirror about x = 100", [](GBarcode& b) { b.Mirror(GPoint(100, 0), GPoint(100, 50)); }, 0, -9800, 10000, 200,
         0},
        {"mirror about equal points", [](GBarcode& b) { b.Mirror(GPoint(1, 1), GPoint(1, 1)); }, 2, 10000, 10000, 0,
         0},
        {"locked", [](GBarcode& b) { b.SetLock(1); b.Move(5, 5, 0); }, 1, 10000, 10000, 0, 0},
        {"not valid", [](GBarcode& b) { b.SetValid(0); b.Scale(GPoint(0, 0), 2, 2); }, 1, 10000, 10000, 0, 0},
    };
    for (const Case& c : cases) {
        GBarcode b;
        c.apply(b);
        EXPECT_EQ(b.LastError, c.error) << c.what;
        ExpectPoint(b.adjust[2], c.corner2x, c.corner2y, c.what);
        ExpectPoint(b.center, c.centerX, c.centerY, c.what);
    }

    GBarcode b;
    const GPoint p1(0, 0), p2(1, 2);
    b.adjust[1] = GPoint(123.5, -77.25);
    // A slanted axis mixes x and y, which the vertical axis in the table does not; mirroring twice
    // has to return the point within the rounding tolerance.
    b.Mirror(p1, p2);
    b.Mirror(p1, p2);
    ExpectPoint(b.adjust[1], 123.5, -77.25, "mirror twice");

    // An empty mask stays; a real one moves along.
    GBarcode m;
    m.Move(5, 5, 0);
    EXPECT_EQ(m.Barcode_RectMask[0], 0.0);
    EXPECT_EQ(m.Barcode_RectMask[2], 0.0);
    const double mask[4] = {0, 100, 50, 0};
    std::memcpy(m.Barcode_RectMask, mask, sizeof mask);
    // Entries 0 and 2 take the x offset, 1 and 3 the y offset. Two entries are 0 here and still
    // move, so a single zero does not make a mask empty.
    m.Move(5, 7, 0);
    EXPECT_EQ(m.Barcode_RectMask[0], 5.0);
    EXPECT_EQ(m.Barcode_RectMask[1], 107.0);
    EXPECT_EQ(m.Barcode_RectMask[2], 55.0);
    EXPECT_EQ(m.Barcode_RectMask[3], 7.0);
}

TEST(BarcodeObject, HitTestOnTheCentre)
{
    GBarcode b;
    b.center = GPoint(100, 100, 0, 77);
    // t goes in as the reach and comes out as the distance found: the offsets 3 and 4 give 5,
    // which is within 10.
    double t = 10;
    uint32_t flags = 2;
    GPoint nearest;
    EXPECT_EQ(b.HitTest(GPoint(103, 104), t, flags, &nearest), 1);
    EXPECT_DOUBLE_EQ(t, 5);
    EXPECT_EQ(flags, 2u);
    ExpectPoint(nearest, 100, 100, "nearest");
    EXPECT_EQ(nearest.strength, 77u);

    // With a reach just under 5 the centre is missed: flags is cleared, while t keeps its value.
    t = 4.9;
    flags = 2;
    EXPECT_EQ(b.HitTest(GPoint(103, 104), t, flags, &nearest), 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_DOUBLE_EQ(t, 4.9);
    // With no flag set nothing is looked for, so even a point right on the centre is no hit.
    flags = 0;
    EXPECT_EQ(b.HitTest(GPoint(100, 100), t, flags, &nearest), 0);
    b.SetValid(0);
    flags = 2;
    EXPECT_EQ(b.HitTest(GPoint(100, 100), t, flags, &nearest), 0);
    EXPECT_EQ(b.LastError, 1u);
}

TEST(BarcodeObject, CacheFlagsLayerAndMarkPoint)
{
    GBarcode b;
    // Starts with odd values to show that a refused call still overwrites the point, with (0,0)
    // and strength 10000.
    GPoint mark(1, 2, 3, 4);
    b.GetMarkPoint(mark);   // mask 1 is refused by the flags word: no cache
    EXPECT_EQ(b.LastError, 5u);
    EXPECT_EQ(b.Geometry, nullptr);
    ExpectPoint(mark, 0, 0, "mark");
    EXPECT_EQ(mark.strength, 10000u);

    GDomain domain;
    b.SetDomain(&domain);
    EXPECT_EQ(b.Domain(), &domain);
    EXPECT_EQ(b.Geometry, nullptr);

    // Without a target the call delivers nothing, but it generates the geometry and leaves it in
    // the cache.
    b.Explode(nullptr, nullptr, ExplodeMode::Flatten);
    ASSERT_NE(b.Geometry, nullptr);
    EXPECT_EQ(b.GeometryValid, 1u);
    b.SetLayerId(b.LayerId());   // the same id changes nothing, not even the cache
    EXPECT_EQ(b.GeometryValid, 1u);
    // A real change of layer drops the cache, and the flag and the group have to go together; a
    // flag left at 1 would promise a group that is null.
    b.SetLayerId(3);
    EXPECT_EQ(b.GeometryValid, 0u);
    EXPECT_EQ(b.Geometry, nullptr);

    // A pass that commits nothing leaves no flag without its group.
    b.Explode(nullptr, nullptr, ExplodeMode::Flatten);
    ASSERT_EQ(b.GeometryValid, 1u);
    b.ContentEnabled = 1;
    ContentElement* empty = NewContentElement(CT_TEXT);
    empty->category = 0;
    b.Elements.AddTail(empty);
    // With category 0 in place of the default -1 the only element adds no text, so the pass
    // returns 0 and empties Text. The result -1 is kept for barcodes whose content is switched
    // off.
    EXPECT_EQ(b.UpdateVariableContent(1, 1, 0), 0);
    EXPECT_EQ(b.GeometryValid, 0u);
    EXPECT_EQ(b.Geometry, nullptr);
    EXPECT_EQ(b.Text[0], 0);
    // Switches back to fixed text, so that the next request has something to generate from.
    b.ContentEnabled = 0;
    SetText(b.Text, u"TEXT");
    GBox box;
    b.GetBoundRect(box);   // generates again instead of answering 6 on a null group
    EXPECT_EQ(b.LastError, 0u);
    EXPECT_NE(b.Geometry, nullptr);

    // Content off: nothing happens, not even to the cache.
    EXPECT_EQ(b.UpdateVariableContent(1, 1, 0), -1);
    EXPECT_NE(b.Geometry, nullptr);
}

TEST(BarcodeObject, SlotsWorkOnTheCachedGeometry)
{
    // A cache as generation leaves it: one output group, here with two polylines,
    // a drill point and a nested group holding one more polyline. The symbol itself
    // is a one-module matrix drawn in a form that makes nothing.
    GBarcode b;
    b.SetLayerId(0);
    b.Type = BARCODE_CUSTOMIZE;
    b.CustomRows = b.CustomCols = 1;
    SetText(b.Text, u"1");
    b.DM_FillMode = ModuleFillMode(5);
    b.Explode(nullptr, nullptr, ExplodeMode::Flatten);
    ASSERT_NE(b.Geometry, nullptr);
    GGroup* out = new GGroup();
    out->SetLayerId(0);
    out->AddTail(Square(true));
    out->AddTail(Square(false, 200));
    GDrill* drill = new GDrill();
    drill->SetLayerId(0);
    out->AddTail(drill);
    GGroup* inner = new GGroup();
    inner->SetLayerId(0);
    inner->AddTail(Square(true, 400));
    out->AddTail(inner);
    ASSERT_TRUE(b.Geometry->AddTail(out));

    // Only polylines become contours; the drill point is passed over.
    GGroup contours;
    contours.SetLayerId(0);
    LineTypeParams params{};
    b.BuildContour(&contours, nullptr, &params);
    EXPECT_EQ(b.LastError, 0u);
    // Counts direct members only, so 3 means that the line from the nested group was lifted to the
    // top level beside the other two.
    EXPECT_EQ(contours.CountMembers(false), 3u);
    b.SetColor(0x123456);
    EXPECT_EQ(out->Color(), 0x123456u);   // the cache's members take the colour
    for (GGraph::Position pos = contours.FirstMember(); pos; pos = contours.NextMember(pos))
        EXPECT_EQ((*pos)->Type(), uint32_t(GT_LINE));
    b.Move(100, 0, 0);
    GBox box;
    b.GetBoundRect(box);
    // The lines span x 0 to 500 before the move, hence 100 to 600 after it. The output group was
    // put in by hand and would be lost if the cache were generated again, so these bounds also
    // prove that Move shifts the cached members.
    EXPECT_DOUBLE_EQ(box.min.x, 100);
    EXPECT_DOUBLE_EQ(box.max.x, 600);

    double t = 1;
    uint32_t flags = 1;
    GPoint nearest;
    // The point lies on the moved edge from (100,0) to (200,0). Unlike a hit on the centre, this
    // one is expected to leave t at 1.
    EXPECT_EQ(b.HitTest(GPoint(105, 0), t, flags, &nearest), 1);
    EXPECT_DOUBLE_EQ(t, 1);

    // Cached delivery: the output group explodes itself into the target.
    GGroup target;
    target.SetLayerId(0);
    b.Explode(&target, nullptr, ExplodeMode::Flatten);
    // Counted through nested groups: three lines and the drill point.
    EXPECT_EQ(target.CountMembers(true), 4u);
}

TEST(BarcodeObject, CopyGraphByType)
{
    GBarcode b;
    b.SetLayerId(0);
    // The copy is a new object that belongs to the caller, hence the unique_ptr around each
    // result. A null source and a type that cannot be copied both give null.
    std::unique_ptr<GGraph> none(b.CopyGraph(nullptr));
    EXPECT_EQ(none, nullptr);
    GMix mix;
    EXPECT_EQ(b.CopyGraph(&mix), nullptr);

    GGroup group;
    group.SetLayerId(0);
    group.AddTail(Square(true));
    group.AddTail(Square(false, 20));
    std::unique_ptr<GGraph> g(b.CopyGraph(&group));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Type(), uint32_t(GT_GROUP));
    EXPECT_EQ(static_cast<GGroup*>(g.get())->CountMembers(false), 2u);

    GPolygon polygon;
    polygon.SetLayerId(0);
    // A polygon comes back as a line, so a caller has to look at the type of the copy and must not
    // cast it to the type of the source.
    std::unique_ptr<GGraph> line(b.CopyGraph(&polygon));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Type(), uint32_t(GT_LINE));
    EXPECT_GE(static_cast<GLine*>(line.get())->GetPointCount(), 1u);

    GDrill drill;
    std::unique_ptr<GGraph> d(b.CopyGraph(&drill));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Type(), uint32_t(GT_DRILL));
    std::unique_ptr<GGraph> bar(b.CopyGraph(&b));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Type(), uint32_t(GT_BARCODE));
}

TEST(BarcodeObject, PointInRectAndClosedMembers)
{
    struct Case {
        double x, y;
        bool inside;
    };
    // The pairs close in on a tolerance of about 0.01 around the rectangle: 0.009 outside still
    // counts as inside, 0.011 does not.
    const Case cases[] = {{100.005, 50, true}, {100.02, 50, false}, {50, -0.009, true}, {50, -0.02, false},
                          {0, 100, true},      {-0.005, 0, true},   {50, 100.011, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GBarcode::PointInRect(c.x, c.y, 0, 100, 100, 0), c.inside) << c.x << "," << c.y;

    GGroup closed;
    closed.SetLayerId(0);
    closed.AddTail(Square(true));
    closed.AddTail(Square(true, 20));
    // Two closed neighbours and nothing else: the walk must get past a member it has just removed
    // and may leave the group empty.
    GBarcode::RemoveClosedMembers(&closed);
    EXPECT_EQ(closed.CountMembers(false), 0u);

    GGroup mixed;
    mixed.SetLayerId(0);
    mixed.AddTail(Square(false));
    mixed.AddTail(Square(true, 20));
    mixed.AddTail(Square(false, 40));
    GBarcode::RemoveClosedMembers(&mixed);
    EXPECT_EQ(mixed.CountMembers(false), 2u);

    GGroup nested;
    nested.SetLayerId(0);
    GGroup* inner = new GGroup();
    inner->SetLayerId(0);
    inner->AddTail(Square(true));
    nested.AddTail(inner);
    nested.AddTail(Square(false, 20));
    GGroup target;
    target.SetLayerId(0);
    // Finds the closed line inside the nested group and delivers it to the target; the source
    // keeps both of its lines.
    GBarcode::ExplodeClosedMembers(&nested, &target);
    EXPECT_EQ(target.CountMembers(false), 1u);
    EXPECT_EQ(nested.CountMembers(true), 2u);
}

TEST(BarcodeObject, ElementListPositions)
{
    GBarcode b;
    // Null means the place before the head, so a loop can start from it; in an empty list the
    // answer is null again.
    EXPECT_EQ(b.Elements.GetNext(nullptr), nullptr);
    b.Elements.AddTail(NewContentElement(CT_TEXT));
    b.Elements.AddTail(NewContentElement(CT_DAY));
    auto head = b.Elements.GetNext(nullptr);
    ASSERT_EQ(head, b.Elements.GetHeadPosition());
    EXPECT_EQ((*head)->type, uint32_t(CT_TEXT));
    auto tail = b.Elements.GetNext(head);
    EXPECT_EQ((*tail)->type, uint32_t(CT_DAY));
    EXPECT_EQ(b.Elements.GetNext(tail), nullptr);
    EXPECT_EQ(b.Elements.FindIndex(1), tail);
    EXPECT_EQ(b.Elements.FindIndex(2), nullptr);
    EXPECT_EQ(b.Elements.GetAt(b.Elements.FindIndex(0))->type, uint32_t(CT_TEXT));
    EXPECT_FALSE(b.Elements.IsValidPosition(nullptr));
    b.ClearContentElements();
    EXPECT_EQ(b.Elements.GetCount(), 0u);
    EXPECT_EQ(b.Elements.GetHeadPosition(), nullptr);
}

TEST(ContentElements, DefaultsOnZeroedMemory)
{
    for (uint32_t t = 1; t <= 20; ++t) {
        ContentElement* e = NewContentElement(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, t);
        EXPECT_EQ(e->category, -1) << t;
        // Elements are released with free, not delete, which is also why the smart pointers below
        // carry std::free as their deleter.
        std::free(e);
    }
    // Valid types run from 1 to 20; the numbers on either side give null.
    EXPECT_EQ(NewContentElement(0), nullptr);
    EXPECT_EQ(NewContentElement(21), nullptr);

    std::unique_ptr<ShiftElement, decltype(&std::free)> shift(
        reinterpret_cast<ShiftElement*>(NewContentElement(CT_SHIFT)), &std::free);
    EXPECT_EQ(std::u16string(shift->ranges[0]), u"00:00:00-01:00:00");
    EXPECT_EQ(std::u16string(shift->ranges[22]), u"22:00:00-23:00:00");
    // The last range stops at 23:59:59, as the pattern of the others would lead to 24:00:00.
    EXPECT_EQ(std::u16string(shift->ranges[23]), u"23:00:00-23:59:59");
    EXPECT_EQ(std::u16string(shift->codes[11]), u"AM");
    EXPECT_EQ(std::u16string(shift->codes[12]), u"PM");

    std::unique_ptr<CounterElement, decltype(&std::free)> counter(
        reinterpret_cast<CounterElement*>(NewContentElement(CT_COUNTER)), &std::free);
    EXPECT_EQ(std::u16string(counter->digitTable[9]), u"9");
    // Ten digits come first, so Z, the 26th letter, is at 10 + 25 = 35; the entry after it already
    // holds the question mark.
    EXPECT_EQ(std::u16string(counter->digitTable[35]), u"Z");
    EXPECT_EQ(std::u16string(counter->digitTable[36]), u"?");
    EXPECT_EQ(std::u16string(counter->resetTimes[2]), u"00:00:00");
    EXPECT_EQ(counter->option4364, 4u);
    EXPECT_EQ(counter->fillCharacter, uint32_t(u'0'));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(counter->text[i], 0);

    std::unique_ptr<YearElement, decltype(&std::free)> year(
        reinterpret_cast<YearElement*>(NewContentElement(CT_YEAR)), &std::free);
    EXPECT_EQ(std::u16string(year->codes[0]), u"2001");
    // Entry i stands for 2001 + i, so 49 gives 2050.
    EXPECT_EQ(std::u16string(year->codes[49]), u"2050");
    std::unique_ptr<WeekdayElement, decltype(&std::free)> weekday(
        reinterpret_cast<WeekdayElement*>(NewContentElement(CT_WEEKDAY)), &std::free);
    // The first entry holds 7, not 0, so a code cannot be worked out by taking the index as it is.
    EXPECT_EQ(std::u16string(weekday->codes[0]), u"7");
    EXPECT_EQ(std::u16string(weekday->codes[6]), u"6");
    std::unique_ptr<LetterElement, decltype(&std::free)> letter(
        reinterpret_cast<LetterElement*>(NewContentElement(CT_LETTER)), &std::free);
    EXPECT_EQ(letter->reserved14, 0);   // not named, and still no stale heap bytes
    std::unique_ptr<TextSourceElement, decltype(&std::free)> source(
        reinterpret_cast<TextSourceElement*>(NewContentElement(CT_TEXT_SOURCE)), &std::free);
    EXPECT_EQ(source->reserved3084, 0u);
    EXPECT_EQ(source->line, 1u);
}

TEST(ContentElements, CalendarFunctions)
{
    struct Case {
        int year, month, day, week, dayOfYear;
    };
    // Week 1 holds January 1 and a new week starts on Sunday, so Sunday 2024-01-07 is already in
    // week 2. 2028 starts on a Saturday and has 366 days: (365 + 6) / 7 = 53, plus 1 gives week
    // 54. 1900 has no leap day and 2000 has one, which puts March 1 on day 60 and day 61.
    const Case cases[] = {
        {2024, 1, 1, 1, 1},      {2024, 1, 7, 2, 7},      {2023, 1, 1, 1, 1},     {2023, 12, 31, 53, 365},
        {2028, 12, 31, 54, 366}, {2024, 2, 29, 9, 60},    {2024, 3, 1, 9, 61},    {2023, 3, 1, 9, 60},
        {1900, 3, 1, 9, 60},     {2000, 3, 1, 10, 61},
    };
    for (const Case& c : cases) {
        // The third field is 0 for each date, so the functions have to work from year, month and
        // day.
        const ElementTime t{uint16_t(c.year), uint16_t(c.month), 0, uint16_t(c.day), 0, 0, 0, 0};
        EXPECT_EQ(ContentWeekOfYear(t), c.week) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(ContentDayOfYear(t), c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    // A month outside the calendar is answered with 30 and does not fail.
    EXPECT_EQ(DaysInMonth(2023, 13), 30);
    EXPECT_EQ(DaysInMonth(2023, 7), 31);
}
