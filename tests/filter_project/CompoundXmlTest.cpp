/*
 * Pins how mixes, paths, lines and ellipses travel between objects and the attributes and child
 * elements of the project XML. Some checks read a hand-built SXmlElem into a fresh object to see
 * what missing, odd or malformed attributes become; others write an object and compare the exact
 * attribute text. The member test goes further, through the serialised text of a file and back,
 * and compares whole records. ProjectXml works on a GDomain whose graph counter numbers the
 * members it keeps, so the tests that look at ids or counts read into a fresh domain.
 */
#include "../filter_shapes/CompoundTestUtil.h"
#include "filter/core/GDomain.h"
#include "filter/core/SXmlDoc.h"
#include "filter/core/SXmlElem.h"
#include "filter/project/ProjectXml.h"
#include "filter/shapes/ArcParams.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GGPath.h"
#include "filter/shapes/GMix.h"
#include "filter/project/ProjectText.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace ctest;

namespace {
// Copies the value into a std::string, so that EXPECT_EQ compares characters and not addresses.
std::string Attr(const SXmlElem& e, const char* n) { return e.PickupAttr(n).CStr(); }

// The members' values all travel exactly: whole numbers throughout, since the text
// conversion weighs fraction digits by a single-precision tenth.
GMix* MixWithMembers()
{
    auto* mix = new GMix();
    mix->SetLayerId(2);
    auto* line = new GLine();
    line->SetPathName(u"cut/outer");
    line->SetName(u"edge");
    line->SetWorkMethod(1);
    line->SetCornerKP(4);
    line->SetFitParams(1.0, 2.0, 1);
    line->SetCustomizeFlag(3);
    LineTypeParams lt{};
    lt.line_type = 3;
    lt.blank_length = 1500;
    lt.segment_length = 700;
    lt.drill_time = 20;
    lt.Smooth_Dash = 0;
    line->SetLineType(lt);
    LeadParams lead;
    // InitLeadParams gives a value to the fields that are not assigned below; they go into the
    // record too.
    InitLeadParams(&lead);
    lead.head_lead = 1;
    lead.head_lead_length = 300;
    lead.head_lead_redius = 50;
    // Automatic angles make the reader drop the given ones, so this must be off for the 1.0 below
    // to come back.
    lead.auto_angle = 0;
    lead.head_lead_angle = 1.0;
    line->SetLeadParams(lead);
    line->AddPoint(new GPoint(0, 0, 0, 0));
    line->AddPoint(new GPoint(1000, 0, 0, 10000));
    // Two points in a row with strength 10100 bring out the writer's second form of a group, where
    // the strength stands first.
    line->AddPoint(new GPoint(1000, 500, 0, 10100));
    line->AddPoint(new GPoint(2000, 500, 0, 10100));
    line->AddPoint(new GPoint(2000, 1500, 0, 10000));
    // The reader numbers the members from 1 in a fresh domain. The ids set by hand here and on the
    // arc follow the same order, so that they cannot make the records differ.
    line->SetObjectId(1);
    mix->AddMember(line);
    auto* arc = new GEllipse();
    ArcParams ap;
    InitArcParams(&ap);
    ap.center = GPoint(2000, 1000);
    ap.radius_a = 500;
    ap.radius_b = 250;
    ap.rotate = 1.0;
    ap.angle1 = -1.0;
    ap.angle2 = 2.0;
    ap.deasil = 1;
    arc->SetArc(ap);
    arc->SetPathName(u"cut/arc");
    arc->SetCustomizeFlag(7);
    arc->SetObjectId(2);
    mix->AddMember(arc);
    return mix;
}
} // namespace

// With no attributes of its own the mix takes layer, lock and process from the parent passed in,
// while the name stays null and automatic angles come out switched on.
TEST(CompoundXml, MixWithoutAttributesTakesTheParentsDefaults)
{
    GGroup parent;
    parent.SetLayerId(7);
    parent.SetLock(1);
    parent.SetProcess(0);
    SXmlElem e("Mix");
    GMix mix;
    GDomain d;
    ProjectXml(d).ReadMixElement(&e, &parent, &mix);
    EXPECT_EQ(mix.LayerId(), 7u);
    EXPECT_EQ(mix.IsLocked(), 1u);
    EXPECT_EQ(mix.Process(), 0u);
    EXPECT_EQ(mix.Name(), nullptr);
    LeadParams p;
    mix.GetMixParams(p);
    EXPECT_EQ(p.auto_angle, 1u);
    EXPECT_EQ(p.head_lead, 0u);
    EXPECT_EQ(p.head_lead_length, 0.0);
    EXPECT_EQ(p.lead_method, 0u);
}

TEST(CompoundXml, AttributeValues)
{
    // One mix serves every pass, so the last two texts also show that a lock set earlier is
    // cleared again.
    GMix mix;
    // The first entry has to name std::pair: the element type of the list is deduced from it, as
    // bare braces have no type to deduce from.
    for (auto [text, locked] : {std::pair{"True", 1u}, {"t", 1u}, {"1", 1u}, {"false", 0u}, {"0", 0u}}) {
        SXmlElem e("Mix");
        e.SetAttr("lock", text);
        e.SetAttr("head_lead_length", "2500.9");
        GDomain d;
        ProjectXml(d).ReadMixElement(&e, nullptr, &mix);
        EXPECT_EQ(mix.IsLocked(), locked) << text;
        LeadParams p;
        mix.GetMixParams(p);
        // Lengths are read as whole numbers: 2500.9 loses its fraction and is not rounded up.
        EXPECT_EQ(p.head_lead_length, 2500.0);
    }
    GMix m2;
    m2.SetNestAngles(std::array<double, 4>{0, 90, 180, 270}.data());
    for (uint32_t i = 0; i < 5; ++i)
        m2.SetManualDot(i, GPoint(0, 0, 0, 10000));
    m2.SetName(u"名字");
    SXmlElem out("Mix");
    GDomain d;
    ProjectXml(d).WriteMixElement(nullptr, &m2, &out);
    EXPECT_EQ(Attr(out, "NestAngle"), "0.00, 90.00;180.00, 270.00;");
    EXPECT_EQ(Attr(out, "ManualDot"), "0.00,0.00,10000;0.00,0.00,10000;0.00,0.00,10000;"
                                                                "0.00,0.00,10000;0.00,0.00,10000;");
    // The name is held as UTF-16 and written as UTF-8, three bytes for each of these two
    // characters.
    EXPECT_EQ(Attr(out, "GraphName"), "\xE5\x90\x8D\xE5\xAD\x97");
    EXPECT_EQ(Attr(out, "auto_angle"), "true");
    EXPECT_EQ(Attr(out, "head_lead_angle"), "0.000000");
    GMix back;
    ProjectXml(d).ReadMixElement(&out, nullptr, &back);
    double a[4];
    back.GetNestAngles(a);
    EXPECT_EQ(a[1], 90.0);
    EXPECT_EQ(a[3], 270.0);
    EXPECT_EQ(std::u16string(back.Name()), u"名字");
}

TEST(CompoundXml, PathRoundTripAndItems)
{
    GGPath path;
    path.SetLayerId(3);
    auto* seg = new PathElement{};
    seg->type = 1;
    seg->end_x = 12.5;
    seg->end_y = -3;
    path.AddElement(seg);
    auto* arc = new PathElement{};
    arc->type = 0;
    arc->direction = 1;
    arc->start_x = 12.5;
    arc->end_y = 7;
    arc->radius = 4.25;
    path.AddElement(arc);
    LeadParams lp;
    InitLeadParams(&lp);
    lp.head_lead = 1;
    lp.head_lead_length = 300;
    lp.head_lead_angle = 0.25;
    path.SetLeadParams(lp);
    SXmlElem e("GGPath");
    GDomain d;
    ProjectXml(d).WriteGGPathElement(nullptr, &path, &e);
    EXPECT_EQ(Attr(e, "pathDataVersion"), "1");
    // An item is direction, type, start x and y, end x and y, two more numbers and the radius.
    // Version 1 stores the lengths times 1000, so end_x 12.5 goes out as 12500.000000 and radius
    // 4.25 as 4250.000000.
    EXPECT_EQ(Attr(e, "pathData"), "0,1,0.000000,0.000000,12500.000000,-3000.000000,0.000000,0.000000,0.000000;"
                                   "1,0,12500.000000,0.000000,0.000000,7000.000000,0.000000,0.000000,4250.000000;");
    GGPath back;
    ProjectXml(d).ReadGGPathElement(&e, nullptr, &back);
    auto els = back.ElementValues();
    ASSERT_EQ(els.size(), 2u);
    EXPECT_DOUBLE_EQ(els[0].end_x, 12.5);
    EXPECT_EQ(els[1].direction, 1);
    EXPECT_DOUBLE_EQ(els[1].radius, 4.25);
    EXPECT_EQ(back.LayerId(), 3u);
    LeadParams got;
    back.GetLeadParams(got);
    EXPECT_EQ(got.head_lead, 1u);
    EXPECT_EQ(got.head_lead_length, 300.0);
    // A tolerance is needed because 0.25 has fraction digits, which the text conversion weighs in
    // single precision. The path numbers above are whole once multiplied by 1000 and can be
    // compared more tightly.
    EXPECT_NEAR(got.head_lead_angle, 0.25, 1e-6);

    // Version 1 scales every number; without it every number is taken as it stands
    // (the ninth too, whole, however long the item); blanks are removed.
    const char* item = "1, 3, 1000.000000, 2000.000000, 0.000000, 0.000000, 0.000000, 0.000000, 5.000000;";
    for (bool versioned : {true, false}) {
        SXmlElem x("GGPath");
        if (versioned)
            x.SetAttr("pathDataVersion", "1");
        // The item under test stands between one of eight numbers and one of ten. Neither has the
        // nine that make an element, so both are skipped without spoiling their neighbour, and one
        // element is left.
        x.SetAttr("pathData", (std::string("1,1,1,1,1,1,1,1;") + item + "1,1,1,1,1,1,1,1,1,1;").c_str());
        GGPath p;
        ProjectXml(d).ReadGGPathElement(&x, nullptr, &p);
        auto v = p.ElementValues();
        ASSERT_EQ(v.size(), 1u) << versioned;
        EXPECT_EQ(v[0].direction, 1);
        EXPECT_EQ(v[0].type, 3u);
        EXPECT_DOUBLE_EQ(v[0].start_x, versioned ? 1.0 : 1000.0);
        EXPECT_DOUBLE_EQ(v[0].start_y, versioned ? 2.0 : 2000.0);
        EXPECT_DOUBLE_EQ(v[0].radius, versioned ? 0.005 : 5.0);
    }
}

TEST(CompoundXml, TextHelpers)
{
    std::vector<std::string> out;
    // Each character of the second argument separates by itself, and empty pieces between
    // separators are dropped, also at the start and end.
    EXPECT_TRUE(SplitText(";;a;b,,c;", ";,", out));
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c"}));
    // Text made up of separators alone has no piece to give, which is reported as false.
    EXPECT_FALSE(SplitText(";;;", ";", out));
    std::string t = "  1, 2 ;\t3  ";
    RemoveBlanks(t);
    EXPECT_EQ(t, "1,2;3");
}

TEST(CompoundXml, MixMembersSurviveTheProjectFile)
{
    std::unique_ptr<GMix> mix(MixWithMembers());
    SXmlDoc doc;
    SXmlElem* e = doc.AddElement("Mix", "", SXmlElem::Element);
    GDomain d;
    ProjectXml(d).WriteMixElement(nullptr, mix.get(), e);
    ASSERT_EQ(e->ChildCount(), 2u);
    const SXmlElem* line = e->FindChild("line");
    const SXmlElem* arc = e->FindChild("ellipse");
    ASSERT_TRUE(line && arc);
    EXPECT_EQ(Attr(*line, "axis"), "x,y,p");
    // Strength 0 first; a repeated 10100 goes first in its group.
    EXPECT_EQ(Attr(*line, "points"), "0,0;1000,0,10000;1000,500,10100;10100,500,2000;2000,1500,10000;");
    EXPECT_EQ(Attr(*line, "FitError"), "1.000");
    EXPECT_EQ(Attr(*line, "GraphPathName"), "cut/outer");
    EXPECT_EQ(Attr(*arc, "center"), "2000,1000");
    // With deasil set the two angles change places in the file: angle2, 2.0, is written as begin
    // and angle1, -1.0, as end. The record comparison at the end shows that reading undoes this.
    EXPECT_EQ(Attr(*arc, "begin"), "2.000000");
    EXPECT_EQ(Attr(*arc, "end"), "-1.000000");
    EXPECT_EQ(Attr(*arc, "deasil"), "true");

    // Through the text of the file and back.
    std::vector<char> text(doc.Serialize(nullptr, 0));
    // The call without a buffer gave the size; the one that fills the buffer has to report the
    // same number of bytes.
    ASSERT_EQ(doc.Serialize(text.data(), uint32_t(text.size())), text.size());
    SXmlDoc parsed;
    ASSERT_GT(parsed.Parse(text.data(), uint32_t(text.size())), 0u);
    const SXmlElem* read = parsed.FindChild("Mix");
    ASSERT_NE(read, nullptr);
    GMix back;
    GDomain reader;
    ProjectXml(reader).ReadMixElement(read, nullptr, &back);
    EXPECT_EQ(reader.GraphCounter(), 2u);
    ASSERT_EQ(back.Members().GetCount(), 2u);
    // The first point's strength 0 comes back as 10000: the file keeps no other.
    static_cast<GLine*>(*mix->Members().GetHeadPosition())->GetHeadPosition()[0]->strength = 10000;
    const auto a = Record(back), b = Record(*mix);
    // Whole records are compared, so a value lost on the way shows up here even if no attribute
    // check above looks at it.
    EXPECT_EQ(FirstDifference(a, b), -1);
}

TEST(CompoundXml, MemberChildrenWithoutPointsOrWithBadNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attrs;
        bool kept;
    };
    // A child is dropped for want of points: a line with no group closed by ';', or a bezier with
    // a single point. Unknown axis names, overlong digits and numbers out of range do not cost the
    // member its place.
    const std::vector<Case> cases = {
        {"line", {}, false},                                    // no points
        {"line", {{"axis", "x,y,p"}, {"points", "12,3"}}, false},  // a group without its ';'
        // A number that reads as infinite takes its missing value.
        {"line", {{"axis", "x,y,p"}, {"points", "1,2;3,4;"}, {"FitError", "1e999"}}, true},
        {"line", {{"axis", "x,y,p"}, {"points", "1,2;3,4;"}, {"head_lead_redius", "-9e400"}}, true},
        {"line", {{"axis", "@x@y@z@p@q"}, {"points", "x;;,,,,,,,;99999999999999999999,-;"}}, true},
        {"ellipse", {{"center", "5,6"}, {"rotate", "1e999"}}, true},
        {"ellipse", {{"center", "5,6"}, {"begin", "9e999"}, {"end", "-9e999"}}, true},
        {"ellipse", {{"center", ",,,x,"}, {"radius_a", "-7"}}, true},
        {"bezier", {{"points", "1,2;"}}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SXmlElem e("Mix");
        SXmlElem* c = e.AddElement(cases[i].name, "", SXmlElem::Element);
        for (const auto& [n, v] : cases[i].attrs)
            c->SetAttr(n, v);
        // A text node beside the child must be passed over; the counts below would show it if it
        // were taken for a member.
        e.AddText("text", 4);
        GMix mix;
        // A new domain for each case, because its counter hands out the ids and the kept member
        // has to get number 1. A dropped child must not use up a number.
        GDomain d;
        ProjectXml(d).ReadMixElement(&e, nullptr, &mix);
        EXPECT_EQ(mix.Members().GetCount(), cases[i].kept ? 1u : 0u) << i;
        EXPECT_EQ(d.GraphCounter(), cases[i].kept ? 1u : 0u) << i;
        if (cases[i].kept) {
            EXPECT_EQ((*mix.Members().GetHeadPosition())->ObjectId(), 1) << i;
        }
    }
}

TEST(CompoundXml, LinePointGroups)
{
    GDomain d;
    // Strengths, the swapped form, offset strengths and closure.
    struct Case {
        const char* axis;
        const char* points;
        std::vector<std::array<double, 3>> want;   // x, y, strength
        // Expected to be 1 when the last point meets the first. That includes a single point, and
        // the two points that an empty axis leaves at 0,0.
        uint32_t closed;
    };
    // A group without a strength gets 10000. A group that begins with 10100 is in the swapped
    // form: "10100,40,30" is strength 10100, then y 40, then x 30. Under "@p" the third number is
    // an offset from 10000, so -10000 gives 0 and 5 gives 10005.
    const std::vector<Case> cases = {
        {"x,y,p", "0,0;1000,0,10000;1000,500;0,500;0,0;",
         {{0, 0, 10000}, {1000, 0, 10000}, {1000, 500, 10000}, {0, 500, 10000}, {0, 0, 10000}}, 1},
        {"x,y,p", "10,20,10100;10100,40,30;", {{10, 20, 10100}, {30, 40, 10100}}, 0},
        {"x,y,p", "10,20,10100;30,40,10000;", {{10, 20, 10100}, {30, 40, 10000}}, 0},
        {"x,y,@p", "7,8,-10000;9,9,5;", {{7, 8, 0}, {9, 9, 10005}}, 0},
        {"", "1,2;3,4;", {{0, 0, 10000}, {0, 0, 10000}}, 1},
        {"x,y,p", "5,5;", {{5, 5, 10000}}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SXmlElem e("line");
        e.SetAttr("axis", cases[i].axis);
        e.SetAttr("points", cases[i].points);
        GLine line;
        ProjectXml(d).ReadLineElement(&e, nullptr, &line);
        auto got = Points(&line);
        ASSERT_EQ(got.size(), cases[i].want.size()) << i;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].x, cases[i].want[k][0]) << i << "/" << k;
            EXPECT_EQ(got[k].y, cases[i].want[k][1]) << i << "/" << k;
            EXPECT_EQ(double(got[k].strength), cases[i].want[k][2]) << i << "/" << k;
        }
        EXPECT_EQ(line.IsClosed(), cases[i].closed) << i;
    }

    // Defaults of a bare element, clamped CornerKP, automatic angles drop the angles.
    SXmlElem e("line");
    e.SetAttr("CornerKP", "9");
    e.SetAttr("head_lead_angle", "0.5");
    e.SetAttr("blank_length", "1500.75");
    GLine line;
    ProjectXml(d).ReadLineElement(&e, nullptr, &line);
    EXPECT_EQ(line.GetCornerKP(), 5u);
    EXPECT_EQ(line.GetFitError(), 0.1);
    EXPECT_EQ(line.GetFitLenError(), 0.003);
    LineTypeParams lt;
    line.GetLineType(lt);
    EXPECT_EQ(lt.line_type, 0u);
    // The fraction of 1500.75 is cut off. The other line type values are missing from the element
    // and take their defaults.
    EXPECT_EQ(lt.blank_length, 1500.0);
    EXPECT_EQ(lt.segment_length, 1000.0);
    EXPECT_EQ(lt.drill_time, 1000000u);
    EXPECT_EQ(lt.Smooth_Dash, 1u);
    LeadParams lp;
    line.GetLeadParams(lp);
    EXPECT_EQ(lp.auto_angle, 1u);
    EXPECT_EQ(lp.head_lead_angle, 0.0);

    // Coordinates are truncated toward zero, far ones held in range; three decimals of fitting.
    GLine out;
    out.SetFitParams(0.25, 0.004, 0);
    out.AddPoint(new GPoint(12.9, -12.9, 0, 10000));
    out.AddPoint(new GPoint(1e12, -1e12, 0, 10000));
    SXmlElem w("line");
    ProjectXml(d).WriteLineElement(nullptr, &out, &w);
    // The second point has the same strength as the first, so only x and y are written for it. Its
    // 1e12 lies outside a 32-bit integer and is held at the two limits.
    EXPECT_EQ(Attr(w, "points"), "12,-12,10000;2147483647,-2147483648;");
    EXPECT_EQ(Attr(w, "FitError"), "0.250");
    EXPECT_EQ(Attr(w, "FitLenError"), "0.004");
    GLine in;
    ProjectXml(d).ReadLineElement(&w, nullptr, &in);
    EXPECT_NEAR(in.GetFitError(), 0.25, 1e-7);
    EXPECT_NEAR(in.GetFitLenError(), 0.004, 1e-7);
}

TEST(CompoundXml, EllipseElementValues)
{
    GDomain d;
    GEllipse in;
    ArcParams ap;
    InitArcParams(&ap);
    ap.radius_a = 0.5;
    ap.radius_b = 20.7;
    in.SetArc(ap);
    SXmlElem e("ellipse");
    ProjectXml(d).WriteEllipseElement(nullptr, &in, &e);
    EXPECT_EQ(Attr(e, "radius_a"), "0");
    EXPECT_EQ(Attr(e, "radius_b"), "20");
    GEllipse back;
    ProjectXml(d).ReadEllipseElement(&e, nullptr, &back);
    // The radii are written as whole numbers, cut and not rounded, so 0.5 was saved as 0. Reading
    // raises that 0 to the smallest radius, 0.01, while 20.7 comes back as 20.
    EXPECT_EQ(back.RadiusA(), 0.01);
    EXPECT_EQ(back.RadiusB(), 20.0);

    // Only a centre: a full ellipse of the smallest radii from pi/4; one number keeps y 0.
    SXmlElem only("ellipse");
    only.SetAttr("center", "-40");
    GEllipse c;
    ProjectXml(d).ReadEllipseElement(&only, nullptr, &c);
    EXPECT_EQ(c.Center().x, -40.0);
    EXPECT_EQ(c.Center().y, 0.0);
    EXPECT_EQ(c.RadiusA(), 0.01);
    EXPECT_NEAR(c.Begin(), kPi / 4, 1e-12);
    EXPECT_EQ(c.IsClosed(), 1u);
}
