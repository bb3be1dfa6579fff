// Known answers of single elements, and the refusals of malformed ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/barcode/GBarcode.h"
#include "filter/core/BarcodeParams.h"
#include "filter/core/FlatGraphRecord.h"
#include "filter/core/FlatHeader.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/core/GraphType.h"
#include "filter/core/SXmlElem.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/GLattice.h"
#include "filter/shapes/FlatDelayRecord.h"
#include "filter/shapes/FlatDrillRecord.h"
#include "filter/shapes/FlatPolygonRecord.h"
#include "filter/shapes/FlatRectangleRecord.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GText.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "ProjectTestSupport.h"
#include "filter/platform/FilterAngles.h"

using namespace projecttest;
using shaperec::F64;
using shaperec::Point;
using shaperec::U32;

namespace {
const std::string kLayers = "<layer_list><layer id=\"1\" color=\"0x00ABCDEF\"/></layer_list>";

// Loads the elements as members of the root group; the first member, or null.
GGraph* ReadOne(GDomain& d, const std::string& elements, ProjectLoadStatus* status = nullptr)
{
    // The elements go into one group after the layer list, and that group is the root group
    // afterwards. Several may be given in a row; NextMember reaches the rest from the first.
    const ProjectLoadStatus s =
        Load(d, "<tolvandrix>" + kLayers + "<group_list><group>" + elements + "</group></group_list></tolvandrix>");
    if (status)
        *status = s;
    // A refused element leaves no first member, with or without a root group, so both cases return
    // null; callers look at status.refused to learn more. The pointer leads into d, so d has to
    // outlive its use.
    GGroup* root = d.GetRootGroup();
    GGraph::Position p = root ? root->FirstMember() : nullptr;
    return p ? *p : nullptr;
}

std::vector<uint8_t> Record(GGraph& g)
{
    // Without a buffer WriteFlat only gives the size it needs, which sets the vector's length for
    // the second call.
    std::vector<uint8_t> r(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(r.size()), r.data());
    return r;
}

// The first element of that name in the saved body.
std::string Saved(GDomain& d, const std::string& name)
{
    // The blank after the name keeps a search for layer from stopping at layer_list. An element
    // saved without attributes is therefore not found and gives an empty string.
    const std::string body = Body(Save(d));
    const size_t at = body.find("<" + name + " ");
    return at == std::string::npos ? std::string() : body.substr(at, body.find('>', at) - at);
}

std::string Attr(const std::string& element, const std::string& name)
{
    // The leading blank makes the name match whole, so id is not found inside layer_id. The blanks
    // around the equals sign are the writer's spacing, which the hand-written inputs do not have.
    const std::string key = " " + name + " = \"";
    const size_t at = element.find(key);
    // A marker, because an attribute written with an empty value gives an empty string.
    if (at == std::string::npos)
        return "<missing>";
    const size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

std::string Repeat(const std::string& unit, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}
} // namespace

TEST(ProjectLayers, AttributeRules)
{
    GDomain d;
    Load(d, std::string("<tolvandrix><layer_list>"
                        "<layer/>"
                        "<layer en_l2=\"false\"/>"
                        "<layer en_l2=\"false\" en_laser=\"15\"/>"
                        "<layer UpliftPos=\"2500.0000\" newRatioFlag=\"0\" dSpotCoe=\"1000.000000\"/>"
                        "<layer UpliftPos=\"2500.0000\" dSpotCoe=\"1000.000000\" laser_way=\"260\" FallPos=\"1e400\"/>"
                        "<layer id=\"2\"/><layer id=\"2\" name=\"") +
                    Repeat("x", 300) + "\"/></layer_list></tolvandrix>");
    // Both layers with id 2 count: a repeated id neither replaces the first layer nor is dropped.
    ASSERT_EQ(d.LayerCount(), 7u);
    std::vector<const GLayer*> l;
    for (auto p = d.FirstLayer(); p; p = d.NextLayer(p))
        l.push_back(*p);
    EXPECT_EQ(l[0]->Id(), 0xFFFFFFFFu);
    EXPECT_EQ(l[0]->Params()._nIntervalX, 300u);
    EXPECT_EQ(l[0]->Params()._nIntervalY, 300u);
    EXPECT_EQ(l[0]->Params()._bAutoAngle, 1u);
    EXPECT_EQ(l[0]->Params()._rHeadLeadLen, 0.0);
    EXPECT_EQ(l[0]->SamePower(), 1u);
    EXPECT_EQ(l[0]->EnLaser(), 15u);
    // en_l2 set to false takes 2 out of the default 15, leaving 13. An en_laser in the same
    // element wins over it, as the next layer's 15 shows.
    EXPECT_EQ(l[1]->EnLaser(), 13u);
    EXPECT_EQ(l[2]->EnLaser(), 15u);
    // A newRatioFlag in the element, even one of 0, marks UpliftPos as stored times 1000, so 2500
    // reads as 2.5; the next layer lacks the flag and keeps 2500. dSpotCoe is divided by 1000
    // either way.
    EXPECT_EQ(l[3]->Params().UpliftPos, 2.5);
    EXPECT_EQ(l[3]->Params().dSpotCoe, 1.0);
    EXPECT_EQ(l[4]->Params().UpliftPos, 2500.0);
    EXPECT_EQ(l[4]->Params().dSpotCoe, 1.0);
    // Only the low eight bits are left: 260 less 256 is 4.
    EXPECT_EQ(l[4]->LaserWay(), 4u);
    EXPECT_EQ(l[4]->Params().FallPos, 0.0);   // not finite: the missing value
    EXPECT_EQ(std::u16string(l[6]->Name()).size(), 255u);

    // Writing: scaled reals, the colour, every attribute, names cut by UTF-8 bytes.
    GDomain w;
    GLayer* layer = new GLayer();
    layer->Params().UpliftPos = 2.5;
    layer->SetColor(0x00012345);
    std::u16string name(100, u'\u4E2D');
    layer->SetName(name.c_str());
    w.AddLayer(layer);
    const std::string e = Saved(w, "layer");
    EXPECT_EQ(Attr(e, "UpliftPos"), "2500.0000");
    EXPECT_EQ(Attr(e, "_ReliefMargin"), "1000000.000000");
    EXPECT_EQ(Attr(e, "color"), "0x00012345");
    // 100 characters of three bytes would take 300; 255 bytes hold exactly 85 of them.
    EXPECT_EQ(Attr(e, "name").size(), 255u);
    // A layer name takes only characters that fit in 255 bytes.
    std::u16string mixed = std::u16string(127, u'\u00E9') + u"\u4E2D";
    layer->SetName(mixed.c_str());
    // 127 characters of two bytes make 254. The three-byte one after them would make 257, so it is
    // left out whole and not cut in the middle.
    EXPECT_EQ(Attr(Saved(w, "layer"), "name").size(), 254u);
    EXPECT_EQ(Attr(e, "newRatioFlag"), "1");
    EXPECT_EQ(Attr(e, "doubleExtendValue_9"), "0.000000");
    // Attributes are counted by the equals sign and quote that the writer puts after each name. A
    // field added to the layer's element or dropped from it changes the total, so 106 has to be
    // kept in step.
    size_t attributes = 0;
    for (size_t at = e.find(" = \""); at != std::string::npos; at = e.find(" = \"", at + 1))
        ++attributes;
    EXPECT_EQ(attributes, 106u);
}

TEST(ProjectElements, CommonBlock)
{
    GDomain d;
    GGraph* g = ReadOne(d, "<line axis=\"x,y,p\" points=\"0,0;1,1;\" layer_id=\"1\" GraphName=\"a&vt;b\" "
                           "NestAngle=\"1.5, 2.5;3.5, 4.5\" ManualDot=\"1,2,3;4,5,6;\" NumberLmt=\"1e400\"/>"
                           "<line axis=\"x,y,p\" points=\"0,0;1,1;\" layer_id=\"9\"/>");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Color(), 0x00ABCDEFu);
    EXPECT_EQ(std::u16string(g->Name()), u"a\"b");
    double a[4];
    g->GetNestAngles(a);
    EXPECT_NEAR(a[0], 1.5, 1e-6);
    EXPECT_NEAR(a[2], 3.5, 1e-6);
    EXPECT_EQ(a[3], 999999.0);   // no separator after it: not taken
    GPoint p;
    g->GetManualDot(1, p);
    EXPECT_EQ(p.x, 4.0);
    // The third number of a dot is its strength, not a z.
    EXPECT_EQ(p.strength, 6u);
    GGraph* other = *d.GetRootGroup()->NextMember(g->GetPosition());
    EXPECT_EQ(other->Color(), 0u);   // no layer 9: the colour stays

    // Flags equal to the group's are not written; a double quote is written as its entity.
    g->SetLock(1);
    const std::string e = Saved(d, "line");
    EXPECT_EQ(Attr(e, "lock"), "true");
    EXPECT_EQ(Attr(e, "process"), "<missing>");
    EXPECT_EQ(Attr(e, "enablePathOpt"), "<missing>");
    EXPECT_EQ(Attr(e, "GraphName"), "a&vt;b");
}

TEST(ProjectElements, NonFiniteValuesAreNeverWritten)
{
    GDomain d;
    // Both numbers lie beyond the range of a double and read as infinite, so each takes its
    // missing value. The setters below then bring in bad values past the reader, which leaves the
    // writer to catch them.
    GGraph* g = ReadOne(d, "<line axis=\"x,y,p\" points=\"0,0;1,1;\" FitError=\"1e400\" head_lead_angle=\"-1e999\"/>");
    ASSERT_NE(g, nullptr);
    GLine* line = static_cast<GLine*>(g);
    EXPECT_EQ(line->GetFitError(), 0.1);
    line->SetFitParams(std::nan(""), INFINITY, 0);
    line->AddPointValue(GPoint(NAN, 1e300, 0, 10000));
    double angles[4] = {NAN, 1, 2, 3};
    line->SetNestAngles(angles);
    const std::string e = Saved(d, "line");
    EXPECT_EQ(Attr(e, "FitError"), "0.000");
    EXPECT_EQ(Attr(e, "FitLenError"), "0.000");
    EXPECT_EQ(Attr(e, "NestAngle"), "0.00, 1.00;2.00, 3.00;");
    // The NaN goes out as 0 and 1e300 as the largest 32-bit integer. No strength follows, since it
    // is the same 10000 as that of the point before.
    EXPECT_NE(Attr(e, "points").find("0,2147483647;"), std::string::npos);
}

TEST(ProjectElements, BarcodeValues)
{
    struct Case {
        const char* type;
        uint32_t index;
    };
    // Type may be a number or a name, and the number is not always the resulting index: 4 stays 4,
    // but 7 gives 8 and 21 gives 22. The numbers 22 and 2147483647, the lower-case name and the
    // empty text all end at 0.
    for (const Case c : {Case{"7", 8}, {"4", 4}, {"BARCODE_EAN128C", 8}, {"barcode_qrcode", 0}, {"2147483647", 0},
                         {"22", 0}, {"21", 22}, {"", 0}}) {
        GDomain d;
        GGraph* g = ReadOne(d, std::string("<barcode><Barcode_Attr Type=\"") + c.type + "\"/></barcode>");
        ASSERT_NE(g, nullptr);
        std::unique_ptr<BarcodeParams> p(new BarcodeParams);
        static_cast<GBarcode*>(g)->GetBarcodeParams(*p);
        EXPECT_EQ(p->Type, c.index) << c.type;
    }
    GDomain d;
    GGraph* g = ReadOne(d, "<barcode Text=\"outer\" adjust=\"1,2;3,4;5,6;7,8\"><Barcode_Attr Text=\"inner\" "
                           "CheckMarked=\"1\"/></barcode><barcode Text=\"lost\"/>");
    std::unique_ptr<BarcodeParams> p(new BarcodeParams);
    static_cast<GBarcode*>(g)->GetBarcodeParams(*p);
    // The Text on the barcode itself wins over the one on its Barcode_Attr child.
    EXPECT_EQ(std::u16string(p->Text), u"outer");
    EXPECT_EQ(p->SaveInDB, 1u);
    EXPECT_EQ(p->adjust[2].x, 5.0);
    EXPECT_EQ(p->adjust[3].y, 10000.0);   // the last point lacks its ";"
    GGraph* second = *d.GetRootGroup()->NextMember(g->GetPosition());
    static_cast<GBarcode*>(second)->GetBarcodeParams(*p);
    // This barcode has no Barcode_Attr child, and without one its own Text is not taken either;
    // the default stands.
    EXPECT_EQ(std::u16string(p->Text), u"TEXT");

    // 2000 characters of three bytes are written as 342 of them.
    std::u16string text(2000, u'\u4E2D');
    // p was last filled from the second barcode, so the first one's values are fetched again
    // before the text alone is replaced.
    static_cast<GBarcode*>(g)->GetBarcodeParams(*p);
    std::memcpy(p->Text, text.c_str(), 2001 * sizeof(char16_t));
    static_cast<GBarcode*>(g)->SetBarcodeParams(*p);
    const std::string body = Body(Save(d));
    const size_t at = body.find("<Barcode_Attr ");
    const std::string e = body.substr(at, body.find('>', at) - at);
    EXPECT_EQ(Attr(e, "Text").size(), 1026u);
    EXPECT_EQ(Attr(e, "Type"), "BARCODE_CODE39");
    EXPECT_EQ(Attr(e, "Code39Checksum"), "0");
}

TEST(ProjectElements, TextValues)
{
    GDomain d;
    GGraph* g = ReadOne(d, "<text layer_id=\"1\" Font_path=\"D:\\fonts\\ simplex.shx \" BigFont_path=\"\" center=\"1,2,3\" "
                           "font=\"0102\" Text_ShowCircle=\"true\"/>");
    ASSERT_NE(g, nullptr);
    GText* t = static_cast<GText*>(g);
    const std::u16string path(t->FontPath());
    // The folder of the stored path is dropped, the blanks around the file name are trimmed and
    // the name is put behind /Font/. The last 17 characters are that folder and name; what stands
    // before them is not checked.
    EXPECT_EQ(path.substr(path.size() - 17), u"/Font/simplex.shx");
    const std::u16string big(t->BigFontPath());
    EXPECT_EQ(big.substr(big.size() - 6), u"/Font/");
    EXPECT_EQ(t->Font().lfHeight, -96);   // fewer than 184 digits keep the default
    EXPECT_EQ(std::u16string(t->Font().lfFaceName), u"Courier New");
    EXPECT_EQ(t->ShowCircle(), 1u);
    EXPECT_EQ(t->Center().x, 1.0);
    // The third number in center is passed over and z stays 0.
    EXPECT_EQ(t->Center().z, 0.0);
}

TEST(ProjectElements, BitmapBlobsAreCheckedAgainstTheirHeader)
{
    // A 1-bit 8 x 2 image: header, two colours, two rows of four bytes.
    const std::string info = "2800000008000000020000000100010000000000080000000000000000000000000000000000000000000000"
                             "00000000FFFFFF00";
    // The pixel text is 18 hex digits, or 9 bytes, one more than the two rows of four need. Too
    // much data is accepted, and the 9 checked below is the length as given.
    const std::string good = "<bitmap sweep_prec=\"40\" bmpinfo=\"" + info + "\"><![CDATA[AA0000005500000012]]></bitmap>";
    GDomain d;
    ProjectLoadStatus s;
    GGraph* g = ReadOne(d, good, &s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(s.refused, 0u);
    const std::vector<uint8_t> r = Record(*g);
    EXPECT_EQ(U32(r.data(), 2612), 40u);
    EXPECT_EQ(U32(r.data(), 2616), 40u);
    EXPECT_EQ(U32(r.data(), 2640), 127u);   // no threshold
    EXPECT_EQ(U32(r.data(), 2588), 9u);
    // Each one fails on a size: 70 digits are 35 bytes, short of the 40-byte header; 80 digits are
    // the header without its two colours; the third has 7 bytes of pixels where the rows need 8;
    // the last header ends after 8 bytes.
    const std::vector<std::string> bad = {
        "<bitmap bmpinfo=\"" + info.substr(0, 70) + "\"><![CDATA[AA00000055000000]]></bitmap>",
        "<bitmap bmpinfo=\"" + info.substr(0, 80) + "\"><![CDATA[AA00000055000000]]></bitmap>",
        "<bitmap bmpinfo=\"" + info + "\"><![CDATA[AA000000550000]]></bitmap>",
        "<bitmap bmpinfo=\"28000000FFFFFF7F\"><![CDATA[00]]></bitmap>",
    };
    for (const std::string& b : bad) {
        GDomain e;
        EXPECT_EQ(ReadOne(e, b, &s), nullptr) << b;
        EXPECT_EQ(s.refused, 1u) << b;
    }
    // A header with no pixel data at all gives no object either; the refused count is not checked
    // for this one.
    GDomain none;
    EXPECT_EQ(ReadOne(none, "<bitmap bmpinfo=\"" + info + "\"/>"), nullptr);
}

TEST(ProjectElements, EdgeListsAndCounts)
{
    GDomain d;
    GGraph* fill = ReadOne(d, "<fill count=\"2\" edges=\"0,0,10,0,10,0,10,10,\" sweep_prec=\"508.7\" sweep_dir=\"7\" ascent=\"-5\"/>");
    ASSERT_NE(fill, nullptr);
    std::vector<uint8_t> r = Record(*fill);
    EXPECT_EQ(U32(r.data(), 2452), 2u);
    // Edges start at offset 2456 and take 72 bytes each, with the end point 32 bytes into the
    // edge, so this is the end of the second edge, at 10,10.
    EXPECT_EQ(Point(r.data(), 2456 + 72 + 32).y, 10.0);
    EXPECT_EQ(F64(r.data(), 2432), 508.0);
    EXPECT_EQ(U32(r.data(), 2424), 1u);
    EXPECT_EQ(F64(r.data(), 2440), 0.0);
    EXPECT_EQ(fill->GetLabelPoint().x, 5.0);

    GDomain l;
    GGraph* lattice = ReadOne(l, "<lattice count=\"1\" edges=\"0,0,100,0;\" speck_base=\"250\" sweep_prec=\"0.000001\"/>");
    ASSERT_NE(lattice, nullptr);
    r = Record(*lattice);
    // speck_base is stored in hundredths, so 250 reads as 2.5. The tiny sweep_prec is not kept,
    // and 1016 takes its place.
    EXPECT_EQ(F64(r.data(), 2648), 2.5);
    EXPECT_EQ(F64(r.data(), 2440), 1016.0);

    GDomain g;
    // dots is a single list: first two points for each edge, then the sizex_count points, so 2
    // edges and 3 more points make the 7 given. The record keeps that order, 32 bytes to a point
    // from offset 2624.
    GGraph* guide = ReadOne(g, "<LightGuide edge_count=\"2\" sizex_count=\"3\" "
                               "dots=\"0,0;100,0;100,0;100,50;0,10;50,20;100,30;\"/>");
    ASSERT_NE(guide, nullptr);
    r = Record(*guide);
    EXPECT_EQ(U32(r.data(), 2592), 2u);
    EXPECT_EQ(U32(r.data(), 2596), 3u);
    EXPECT_EQ(Point(r.data(), 2624 + 32 * 3).y, 50.0);
    EXPECT_EQ(Point(r.data(), 2624 + 32 * 6).x, 100.0);
    EXPECT_EQ(U32(r.data(), 2520), 100u);

    // Counts the list text cannot hold are refused, whatever their size.
    for (const char* bad : {"<fill count=\"-1\" edges=\"\"/>", "<fill count=\"2147483647\" edges=\"0,0,1,1;\"/>",
                            "<fill count=\"4294967295\"/>", "<fill count=\"3\"/>",
                            "<lattice count=\"100000000\" edges=\"1,2,3,4;\"/>",
                            "<LightGuide edge_count=\"-2\" dots=\"0,0;\"/>",
                            "<LightGuide sizex_count=\"1073741824\" sizey_count=\"1073741824\"/>",
                            "<LightGuide edge_count=\"5\"/>"}) {
        // Every one of these must be counted as refused and leave no object. A count has to be
        // weighed against the text before room is made for it, and the sum must not wrap: the two
        // counts of 1073741824 together already exceed a signed 32-bit integer.
        GDomain e;
        ProjectLoadStatus s;
        EXPECT_EQ(ReadOne(e, bad, &s), nullptr) << bad;
        EXPECT_EQ(s.refused, 1u) << bad;
    }
    // A count without its list, within the rule, reads zeroed edges.
    GDomain z;
    // One edge without a list is let through, while the count of 3 without a list was refused
    // above.
    GGraph* one = ReadOne(z, "<fill count=\"1\"/>");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(U32(Record(*one).data(), 2452), 1u);
}

TEST(ProjectElements, ArraysNestAndKeepTheirGroups)
{
    GDomain d;
    GGraph* g = ReadOne(d, "<array adjust=\"5,6;7;\" Array_offset=\"3,4\"><leftover/><group>"
                           "<line axis=\"x,y,p\" points=\"0,0;1,1;\"/></group></array>"
                           "<array><main/><group><line axis=\"x,y,p\" points=\"0,0;1,1;\"/></group><leftover/>"
                           "<group><line axis=\"x,y,p\" points=\"0,0;2,2;\"/></group></array>");
    ASSERT_NE(g, nullptr);
    // Without "main" the leftover group is not read.
    const std::string first = Saved(d, "array");
    // Four points are always written here. The second had only an x, so its y reads as 0; the
    // third and fourth were not given and keep the defaults of a new array.
    EXPECT_EQ(Attr(first, "adjust"), "5,6;7,0;10000,10000;0,10000;");
    EXPECT_EQ(Attr(first, "Array_offset"), "3,4,0");
    EXPECT_EQ(Attr(first, "Array_firstCut"), "true");
    const std::string body = Body(Save(d));
    // Groups are told apart by the marker they follow. The first array has nothing under main, so
    // leftover comes directly after it, while the second has its group there. Line ends and
    // indentation belong to the match, so a change of layout fails here as well.
    EXPECT_NE(body.find("<main/>\r\n        <leftover/>"), std::string::npos);
    EXPECT_NE(body.find("<main/>\r\n        <group>"), std::string::npos);
    // The two arrays and the two lines of the second one; the line that was not read takes no
    // number.
    EXPECT_EQ(d.GraphCounter(), 4u);
}

TEST(ProjectElements, LossesTheFormatStates)
{
    // Each case: an object as read, changed, saved and read back.
    GDomain d;
    ReadOne(d, "<bezier axis=\"x,y,p\" points=\"10,20,10100;30,40;\"/>"
               "<text content=\"" + Repeat("\xE4\xB8\xAD", 200) + "\"/>"
               "<polygon edge=\"2\" radius=\"40\"/><polygon edge=\"1000\" radius=\"40\"/>"
               "<lattice count=\"1\" edges=\"0,0,10,0;\"/>");
    GGroup* root = d.GetRootGroup();
    ASSERT_NE(root, nullptr);
    std::vector<GGraph*> m;
    for (GGraph::Position p = root->FirstMember(); p; p = root->NextMember(p))
        m.push_back(*p);
    ASSERT_EQ(m.size(), 5u);
    LatticeParams lp;
    static_cast<GLattice*>(m[4])->GetParams(lp);
    lp.speck_width_base = 12.345;
    lp.speck_height_base = -0.019;
    static_cast<GLattice*>(m[4])->SetParams(lp);

    GDomain back;
    Load(back, Save(d));
    std::vector<GGraph*> r;
    for (GGraph::Position p = back.GetRootGroup()->FirstMember(); p; p = back.GetRootGroup()->NextMember(p))
        r.push_back(*p);
    ASSERT_EQ(r.size(), 5u);
    // A Bezier's repeated 10100 is not written again: the second point comes back with 10000.
    const std::vector<ShapeVertex> v = static_cast<GBezier*>(r[0])->Vertices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].strength, 10100u);
    EXPECT_EQ(v[1].strength, 10000u);
    // 200 three-byte characters: 86 of them fit the 256-byte limit.
    EXPECT_EQ(std::u16string(static_cast<GText*>(r[1])->Content()), std::u16string(86, u'\u4E2D'));
    // Edge counts are held at 3 to 500: the 2 became 3, small enough to be seen in one byte, and
    // the 1000 became 500.
    EXPECT_EQ(Record(*r[2])[2456], 3u);
    EXPECT_EQ(U32(Record(*r[3]).data(), 2456), 500u);
    static_cast<GLattice*>(r[4])->GetParams(lp);
    // The base sizes are saved as whole hundredths, cut toward zero: 12.345 becomes 1234 and
    // returns as 12.34, and -0.019 becomes -1 and returns as -0.01.
    EXPECT_DOUBLE_EQ(lp.speck_width_base, 12.34);
    EXPECT_DOUBLE_EQ(lp.speck_height_base, -0.01);
}

TEST(ProjectElements, HugeArraysKeepTheirValuesButMakeNoCopies)
{
    const std::string line = "<main/><group><line axis=\"x,y,p\" points=\"0,0;1,1;\"/></group>";
    GDomain d;
    GGraph* small = ReadOne(d, "<array row=\"2\" column=\"3\">" + line + "</array>"
                               "<array row=\"100000\" column=\"100000\">" + line + "</array>");
    ASSERT_NE(small, nullptr);
    // 100000 rows by 100000 columns would mean ten thousand million copies of the line, against 2
    // by 3, or 6, for the small array. A null cache and an empty one both count as no copies.
    GArray* huge = static_cast<GArray*>(*d.GetRootGroup()->NextMember(small->GetPosition()));
    GGroup* copies = static_cast<GArray*>(small)->GetCache();
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->MemberCount(), 6u);
    GGroup* none = huge->GetCache();
    EXPECT_TRUE(!none || none->MemberCount() == 0u);
    EXPECT_EQ(huge->Rows(), 100000u);
    const std::string body = Body(Save(d));
    EXPECT_NE(body.find("row = \"100000\""), std::string::npos);
}

// Rectangle, polygon, drill and delay elements: each attribute lands in its field.
TEST(ProjectElements, ShapeValues)
{
    {
        GDomain d;
        GGraph* g = ReadOne(d, "<rectangle layer_id=\"1\" center=\"500,250\" width=\"400\" height=\"200\" radius=\"80\" "
                               "EnableCorner=\"5\" CircleToLine=\"1\"/>");
        ASSERT_NE(g, nullptr);
        // Stops the test on a wrong type, because the static_cast below is valid only for a
        // rectangle.
        ASSERT_EQ(g->Type(), uint32_t(GT_RECTANGLE));
        RectParams p{};
        static_cast<GRectangle*>(g)->GetRectParams(p);
        EXPECT_EQ(p.center.x, 500.0);
        EXPECT_EQ(p.center.y, 250.0);
        EXPECT_EQ(p.width, 400.0);
        EXPECT_EQ(p.height, 200.0);
        // 80 is above 50, up to which a radius counts as none, and below 100, half the shorter
        // side, so it is kept as given.
        EXPECT_EQ(p.radius, 80.0);
        EXPECT_EQ(p.EnableCorner, 5u);
        EXPECT_EQ(p.CircleToLine, 1u);
    }
    {
        GDomain d;
        GGraph* g = ReadOne(d, "<polygon layer_id=\"1\" center=\"10,20\" edge=\"6\" radius=\"300\" rotate=\"0.250000\"/>");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->Type(), uint32_t(GT_POLYGON));
        PolygonParams p{};
        static_cast<GPolygon*>(g)->GetPolygonParams(p);
        EXPECT_EQ(p.center.x, 10.0);
        EXPECT_EQ(p.center.y, 20.0);
        EXPECT_EQ(p.edge, 6u);
        EXPECT_EQ(p.radius, 300.0);
        EXPECT_EQ(p.rotate, 0.25);
    }
    {
        GDomain d;
        GGraph* g = ReadOne(d, "<drill layer_id=\"1\" center=\"100,200\" delay_time=\"50\"/>");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->Type(), uint32_t(GT_DRILL));
        DrillParams p{};
        static_cast<GDrill*>(g)->GetDrillParams(p);
        EXPECT_EQ(p.point.x, 100.0);
        EXPECT_EQ(p.point.y, 200.0);
        // The attribute delay_time is called drill_time in these parameters, but delay_time again
        // in the FLAT record.
        EXPECT_EQ(p.drill_time, 50u);
    }
    {
        GDomain d;
        GGraph* g = ReadOne(d, "<Delay layer_id=\"1\" GraphName=\"pause\" delay_time=\"7\"/>");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->Type(), uint32_t(GT_DELAY));
        uint32_t t = 0;
        static_cast<GDelay*>(g)->GetDelayTime(t);
        EXPECT_EQ(t, 7u);
    }
}

// The same elements seen in the FLAT stream the drawing writes: each attribute's value
// in its field of the member record, found through the record's struct (whose offsets
// are pinned to the format's where it is declared).
TEST(ProjectElements, ShapeValuesInTheFlatRecord)
{
    using Rect = FlatRectangleRecord;
    using Poly = FlatPolygonRecord;
    using Drill = FlatDrillRecord;
    using Delay = FlatDelayRecord;
    // How a field is read from the record: one byte, a 32-bit word or a 64-bit real.
    enum Width { Byte, Word, Real };
    struct Field {
        uint32_t offset;
        Width width;
        double value;
    };
    struct Case {
        const char* element;
        uint32_t type;
        uint32_t size;
        std::vector<Field> fields;
    };
    // In the first case EnableCorner is a single byte in the record, so 260 comes out as 4, which
    // is 260 less 256. Its adjust list has six points, two more than are looked for in the record,
    // and they must not disturb the other fields.
    const Case cases[] = {
        {"<rectangle layer_id=\"1\" center=\"500,250\" start_node=\"3\" width=\"400\" height=\"200\" radius=\"80\" "
         "CircleToLine=\"1\" EnableCorner=\"260\" adjust=\"1,2;3,4;5,6;7,8;9,10;11,12;\" "
         "node=\"10,20;30,40;50,60;70,80;90,100;110,120;130,140;150,160;\"/>",
         GT_RECTANGLE, sizeof(Rect),
         {{offsetof(Rect, adjust[0].x), Real, 1}, {offsetof(Rect, adjust[0].y), Real, 2},
          {offsetof(Rect, adjust[0].z), Real, 0}, {offsetof(Rect, adjust[0].strength), Word, 10000},
          {offsetof(Rect, adjust[1].x), Real, 3}, {offsetof(Rect, adjust[1].y), Real, 4},
          {offsetof(Rect, adjust[2].x), Real, 5}, {offsetof(Rect, adjust[2].y), Real, 6},
          {offsetof(Rect, adjust[3].x), Real, 7}, {offsetof(Rect, adjust[3].y), Real, 8},
          {offsetof(Rect, adjust[3].strength), Word, 10000}, {offsetof(Rect, node[0].x), Real, 10},
          {offsetof(Rect, node[0].y), Real, 20}, {offsetof(Rect, node[0].z), Real, 0},
          {offsetof(Rect, node[0].strength), Word, 10000}, {offsetof(Rect, node[1].x), Real, 30},
          {offsetof(Rect, node[1].y), Real, 40}, {offsetof(Rect, node[7].x), Real, 150},
          {offsetof(Rect, node[7].y), Real, 160}, {offsetof(Rect, node[7].strength), Word, 10000},
          {offsetof(Rect, start_node), Word, 3}, {offsetof(Rect, center.x), Real, 500},
          {offsetof(Rect, center.y), Real, 250}, {offsetof(Rect, center.z), Real, 0},
          {offsetof(Rect, center.strength), Word, 10000}, {offsetof(Rect, width), Real, 400},
          {offsetof(Rect, height), Real, 200}, {offsetof(Rect, radius), Real, 80},
          {offsetof(Rect, CircleToLine), Word, 1}, {offsetof(Rect, EnableCorner), Byte, 4}}},
        // Only the size: every other field keeps the fresh record's value.
        {"<rectangle layer_id=\"1\" width=\"100\" height=\"50\"/>", GT_RECTANGLE, sizeof(Rect),
         {{offsetof(Rect, adjust[0].x), Real, 0}, {offsetof(Rect, adjust[0].y), Real, 0},
          {offsetof(Rect, adjust[0].strength), Word, 10000}, {offsetof(Rect, node[7].x), Real, 0},
          {offsetof(Rect, node[7].strength), Word, 10000}, {offsetof(Rect, start_node), Word, 0},
          {offsetof(Rect, center.x), Real, 0}, {offsetof(Rect, center.y), Real, 0},
          {offsetof(Rect, center.strength), Word, 10000}, {offsetof(Rect, width), Real, 100},
          {offsetof(Rect, height), Real, 50}, {offsetof(Rect, radius), Real, 0},
          {offsetof(Rect, CircleToLine), Word, 0}, {offsetof(Rect, EnableCorner), Byte, 15}}},
        // The corner radius: 50 or less is none, more is cut to half the smaller side.
        {"<rectangle width=\"100\" height=\"100\" radius=\"40\"/>", GT_RECTANGLE, sizeof(Rect),
         {{offsetof(Rect, radius), Real, 0}}},
        {"<rectangle width=\"100\" height=\"60\" radius=\"80\"/>", GT_RECTANGLE, sizeof(Rect),
         {{offsetof(Rect, radius), Real, 30}}},
        {"<polygon layer_id=\"1\" center=\"10,20\" edge=\"6\" radius=\"300\" rotate=\"0.250000\"/>", GT_POLYGON,
         sizeof(Poly),
         {{offsetof(Poly, center.x), Real, 10}, {offsetof(Poly, center.y), Real, 20},
          {offsetof(Poly, center.z), Real, 0}, {offsetof(Poly, center.strength), Word, 10000},
          {offsetof(Poly, edge), Word, 6}, {offsetof(Poly, radius), Real, 300}, {offsetof(Poly, rotate), Real, 0.25}}},
        // Edge count held at 3 to 500, no negative radius, rotation π/2 when missing.
        {"<polygon edge=\"2\" radius=\"-5\"/>", GT_POLYGON, sizeof(Poly),
         {{offsetof(Poly, center.x), Real, 0}, {offsetof(Poly, center.strength), Word, 10000},
          {offsetof(Poly, edge), Word, 3}, {offsetof(Poly, radius), Real, 0},
          {offsetof(Poly, rotate), Real, kHalfPi}}},
        {"<polygon edge=\"1000\"/>", GT_POLYGON, sizeof(Poly), {{offsetof(Poly, edge), Word, 500}}},
        {"<drill layer_id=\"1\" center=\"100,200\" delay_time=\"50\"/>", GT_DRILL, sizeof(Drill),
         {{offsetof(Drill, center.x), Real, 100}, {offsetof(Drill, center.y), Real, 200},
          {offsetof(Drill, center.z), Real, 0}, {offsetof(Drill, center.strength), Word, 10000},
          {offsetof(Drill, delay_time), Word, 50}}},
        {"<drill/>", GT_DRILL, sizeof(Drill),
         {{offsetof(Drill, center.x), Real, 0}, {offsetof(Drill, center.y), Real, 0},
          {offsetof(Drill, center.strength), Word, 10000}, {offsetof(Drill, delay_time), Word, 0}}},
        {"<Delay layer_id=\"1\" GraphName=\"pause\" delay_time=\"7\"/>", GT_DELAY, sizeof(Delay),
         {{offsetof(Delay, delay_time), Word, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        GDomain d;
        ASSERT_NE(ReadOne(d, c.element), nullptr);
        const Bytes flat = Flat(d);
        // The root group's record after the layers, and its first member right after its head.
        constexpr uint32_t kType = offsetof(FlatRecordHead, type), kSize = offsetof(FlatRecordHead, size);
        uint32_t at = sizeof(FlatHeader);
        // Records follow one another after the header and each head gives the length of its
        // record, so adding it leads to the next one. The walk passes the layers and stops at the
        // first group, or when no whole head is left.
        while (at + sizeof(FlatRecordHead) <= flat.size() && U32(flat.data(), at + kType) != GT_GROUP)
            at += U32(flat.data(), at + kSize);
        const uint32_t member = at + sizeof(FlatGroupRecord);
        // If the walk found no group, at is already too near the end for this to hold, so the test
        // stops here before it reads past the buffer.
        ASSERT_LE(member + sizeof(FlatRecordHead), flat.size());
        const uint8_t* r = flat.data() + member;
        ASSERT_EQ(U32(r, kType), c.type);
        ASSERT_EQ(U32(r, kSize), c.size);
        ASSERT_LE(member + c.size, flat.size());
        for (const Field& f : c.fields) {
            const double got = f.width == Byte ? r[f.offset] : f.width == Word ? U32(r, f.offset) : F64(r, f.offset);
            // The table has no field names, so the offset in the message is what leads back to the
            // member of the record's struct.
            EXPECT_EQ(got, f.value) << "at " << f.offset;
        }
    }
}
