/*
 * Checks how mix and path objects are stored as XML attributes. Elements are filled by hand or by
 * GDomain's write functions, passed to the matching read function, and the resulting object is
 * inspected through its getters. Written text is also compared literally, so a changed number
 * format fails even where reader and writer still agree. The last test exercises the splitting and
 * trimming helpers alone.
 */
#include "CompoundTestUtil.h"
#include "filter/core/GDomain.h"
#include "filter/core/SXmlElem.h"
#include "filter/shapes/GGPath.h"
#include "filter/shapes/GMix.h"
#include "filter/shapes/ProjectText.h"

#include <gtest/gtest.h>

#include <array>

using namespace ctest;

namespace {
// Copying into std::string makes EXPECT_EQ compare characters instead of pointers.
std::string Attr(const SXmlElem& e, const char* n) { return e.PickupAttr(n).CStr(); }
} // namespace

TEST(CompoundXml, MixWithoutAttributesTakesTheParentsDefaults)
{
    GGroup parent;
    // The element carries no attributes, so 7, 1 and 0 can reach the mix only from this parent.
    // The name is not inherited and stays null.
    parent.SetLayerId(7);
    parent.SetLock(1);
    parent.SetProcess(0);
    SXmlElem e("Mix");
    GMix mix;
    uint32_t count = 0;
    GDomain::ReadMixElement(count, e, &parent, mix);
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
    GMix mix;
    // One mix serves all rounds, so "false" after "1" also shows that reading clears a lock set
    // earlier.
    for (auto [text, locked] : {std::pair{"True", 1u}, {"t", 1u}, {"1", 1u}, {"false", 0u}, {"0", 0u}}) {
        SXmlElem e("Mix");
        e.SetAttr("lock", text);
        // The fraction is cut off, not rounded: 2500.9 reads as 2500, not 2501.
        e.SetAttr("head_lead_length", "2500.9");
        uint32_t count = 0;
        GDomain::ReadMixElement(count, e, nullptr, mix);
        EXPECT_EQ(mix.IsLocked(), locked) << text;
        LeadParams p;
        mix.GetMixParams(p);
        EXPECT_EQ(p.head_lead_length, 2500.0);
    }
    GMix m2;
    m2.SetNestAngles(std::array<double, 4>{0, 90, 180, 270}.data());
    for (uint32_t i = 0; i < 5; ++i)
        m2.SetManualDot(i, GPoint(0, 0, 0, 10000));
    m2.SetName(u"名字");
    SXmlElem out("Mix");
    GDomain::WriteMixElement(m2, out);
    // Angles go out in pairs with two decimals, a semicolon closing each pair.
    EXPECT_EQ(Attr(out, "NestAngle"), "0.00, 90.00;180.00, 270.00;");
    EXPECT_EQ(Attr(out, "ManualDot"), "0.00,0.00,10000;0.00,0.00,10000;0.00,0.00,10000;"
                                                                "0.00,0.00,10000;0.00,0.00,10000;");
    // The UTF-16 name is stored as UTF-8, three bytes for each of its two characters.
    EXPECT_EQ(Attr(out, "GraphName"), "\xE5\x90\x8D\xE5\xAD\x97");
    EXPECT_EQ(Attr(out, "auto_angle"), "true");
    EXPECT_EQ(Attr(out, "head_lead_angle"), "0.000000");
    GMix back;
    uint32_t count = 0;
    GDomain::ReadMixElement(count, out, nullptr, back);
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
    GDomain::WritePathElement(path, e);
    EXPECT_EQ(Attr(e, "pathDataVersion"), "1");
    // Direction comes before type, then start, end and, in ninth place, the radius. Lengths are
    // multiplied by 1000, so end_x 12.5 becomes 12500.000000 and radius 4.25 becomes 4250.000000.
    EXPECT_EQ(Attr(e, "pathData"), "0,1,0.000000,0.000000,12500.000000,-3000.000000,0.000000,0.000000,0.000000;"
                                   "1,0,12500.000000,0.000000,0.000000,7000.000000,0.000000,0.000000,4250.000000;");
    GGPath back;
    GDomain::ReadPathElement(e, nullptr, back);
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
    EXPECT_NEAR(got.head_lead_angle, 0.25, 1e-6);

    // Version 1 scales every number; without a version the ninth is an integer in thousandths.
    const char* item = "1, 3, 1000.000000, 2000.000000, 0.000000, 0.000000, 0.000000, 0.000000, 5.000000;";
    for (bool versioned : {true, false}) {
        SXmlElem x("GGPath");
        if (versioned)
            x.SetAttr("pathDataVersion", "1");
        // Only the middle item has nine fields. Its neighbours have eight and ten and must be
        // dropped without spoiling it, which leaves one element.
        x.SetAttr("pathData", (std::string("1,1,1,1,1,1,1,1;") + item + "1,1,1,1,1,1,1,1,1,1;").c_str());
        GGPath p;
        GDomain::ReadPathElement(x, nullptr, p);
        auto v = p.ElementValues();
        ASSERT_EQ(v.size(), 1u) << versioned;
        EXPECT_EQ(v[0].direction, 1);
        EXPECT_EQ(v[0].type, 3u);
        EXPECT_DOUBLE_EQ(v[0].start_x, versioned ? 1.0 : 1000.0);
        EXPECT_DOUBLE_EQ(v[0].start_y, versioned ? 2.0 : 2000.0);
        EXPECT_DOUBLE_EQ(v[0].radius, 0.005);
    }
}

TEST(CompoundXml, TextHelpers)
{
    std::vector<std::string> out;
    // The second argument is a set of separator characters, not one string. Runs of them yield no
    // empty pieces, and text made of separators alone returns false.
    EXPECT_TRUE(SplitText(";;a;b,,c;", ";,", out));
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(SplitText(";;;", ";", out));
    std::string t = "  1,2;3  ";
    StripBlankEnds(t);
    EXPECT_EQ(t, "1,2;3");
}
