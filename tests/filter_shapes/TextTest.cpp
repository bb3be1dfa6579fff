#include "filter/shapes/FlatTextRecord.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GText.h"
#include "filter/shapes/LineTypeParams.h"
#include "filter/shapes/ShapeRegistry.h"
#include "filter/core/GraphFactory.h"
#include "filter/platform/FilterAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Works in two passes: WriteFlat with no buffer returns the size needed, and the second call fills
// a buffer of exactly that size. The vector is zero-filled beforehand, so a byte the writer skips
// reads as zero.
std::vector<uint8_t> Record(GGraph& g)
{
    std::vector<uint8_t> buf(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(buf.size()), buf.data());
    return buf;
}

std::u16string Str(const char16_t* s) { return std::u16string(s); }

// Compares x and y only, with an absolute tolerance of 1e-6; z and strength are not looked at. A
// NaN coordinate fails, because no comparison with NaN holds.
void ExpectPoint(const GPoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

// Outline of the tests: one closed polyline along the frame, counted per call.
int g_generated = 0;
// Stands in for a real text outline. It copies the layer from the text and reports a fixed factor
// of 2.5, which the tests later read back through TrueTypeFactor.
bool FrameOutline(const GText& t, double* factor, GGroup* out)
{
    ++g_generated;
    *factor = 2.5;
    GLine* l = new GLine();
    l->SetLayerId(t.LayerId());
    // Five points for four corners: i & 3 maps 4 back to 0, so the polyline ends on its first
    // corner and counts as closed.
    for (int i = 0; i <= 4; ++i)
        l->AddPoint(new GPoint(t.Frame(i & 3).x, t.Frame(i & 3).y));
    // The group takes over the line when AddTail succeeds; only a refused line is still ours to
    // delete.
    if (!out->AddTail(l))
        delete l;
    return true;
}
// Fails after it has already put a line into the group, so the caller has to discard a partly
// filled result and not merely an empty one.
bool AbandonOutline(const GText&, double*, GGroup* out)
{
    // Counted although the generation fails, which lets a test see that later requests try again.
    ++g_generated;
    GLine* l = new GLine();
    if (!out->AddTail(l))
        delete l;
    return false;
}

// Installs an outline generator for the length of a block and resets the call counter. Restoring
// in the destructor matters because a failing ASSERT returns from the test early, and the hook
// would otherwise leak into the tests that follow.
struct GeneratorScope {
    // The old generator is read in the initialiser list, before the body replaces it.
    explicit GeneratorScope(GText::OutlineGenerator g) : old(GText::GetOutlineGenerator())
    {
        GText::SetOutlineGenerator(g);
        g_generated = 0;
    }
    ~GeneratorScope() { GText::SetOutlineGenerator(old); }
    GText::OutlineGenerator old;
};

// Gives nearly every field a value of its own, so that two swapped fields show up in a comparison.
// The frame is 50800 wide and 25400 high with its first corner at (100, 200), already a
// parallelogram, so normalising leaves it unchanged.
TextParams SampleParams()
{
    TextParams p;
    InitHpglTextAttr(&p);
    const char16_t text[] = u"AB\r\nC";
    // sizeof counts the terminator of the literal: five characters plus the zero make 12 bytes.
    std::memcpy(p.content, text, sizeof text);
    const char16_t font[] = u"/fonts/txt.shx";
    std::memcpy(p.Font_path, font, sizeof font);
    p.adjust[0] = GPoint(100, 200);
    p.adjust[1] = GPoint(50900, 200);
    p.adjust[2] = GPoint(50900, 25600);
    p.adjust[3] = GPoint(100, 25600);
    p.center = GPoint(7, 8, 0, 10000);
    p.array_way = 1;
    p.char_dist = 500;
    p.arc_radius = 50000;
    p.Font_Type = 1;
    p.line_interval = 100;
    p.align = 2;
    p.Text_Height = 3000;
    p.Text_ShowCircle = 1;
    p.Text_OrgCenter = GPoint(-5, -6, 0, 10000);
    p.Text_ArcCenter = GPoint(9, 10, 0, 10000);
    return p;
}
} // namespace

TEST(GTextRecord, DefaultTextWritesTheInitialLayout)
{
    GText t;
    auto rec = Record(t);
    ASSERT_EQ(rec.size(), 5888u);
    FlatTextRecord r;
    std::memcpy(&r, rec.data(), sizeof r);
    EXPECT_EQ(r.common.type, 14u);
    EXPECT_EQ(r.common.size, 5888u);
    // The explode test relies on this mask: modes sharing no bit with 0xFA leave the text whole.
    EXPECT_EQ(r.common.explodeMask, 0xFAu);
    EXPECT_EQ(r.common.closed, 1u);
    EXPECT_EQ(Str(r.content), u"TEXT");
    EXPECT_EQ(r.adjust[2].x, 25400.0);
    EXPECT_EQ(r.adjust[2].y, 25400.0);
    EXPECT_EQ(r.adjust[3].strength, 10000u);
    EXPECT_EQ(r.Text_Height, 10000.0);
    EXPECT_EQ(r.font.lfHeight, -96);
    EXPECT_EQ(Str(r.font.lfFaceName), u"Courier New");

    // The record initialiser differs from a default text only in the font height.
    FlatTextRecord init;
    InitFlatTextRecord(&init);
    // Brings the one known difference into line before the byte comparison.
    init.font.lfHeight = -96;
    init.common.layer_id = t.LayerId();
    // Starts at offset 2424, where the content begins, and covers the remaining 3464 bytes
    // including padding, so unset padding would fail here too.
    EXPECT_EQ(std::memcmp(rec.data() + 2424, reinterpret_cast<uint8_t*>(&init) + 2424, 5888 - 2424), 0);
}

TEST(GTextRecord, RoundTripIsByteIdentical)
{
    GText t;
    t.SetTextParams(SampleParams());
    // Colour and name belong to the part of the record that TextParams does not carry, so they are
    // set separately to have it covered by the round trip.
    t.SetColor(0x123456);
    t.SetName(u"label");
    auto rec = Record(t);
    ASSERT_EQ(rec.size(), 5888u);
    GText* back = GText::FromFlat(rec.data(), uint32_t(rec.size()));
    ASSERT_NE(back, nullptr);
    // Reading a record brings back parameters only; the outline is built later, on request.
    EXPECT_FALSE(back->HasOutline());
    EXPECT_EQ(Str(back->Content()), u"AB\r\nC");
    EXPECT_EQ(Str(back->FontPath()), u"/fonts/txt.shx");
    EXPECT_EQ(back->ArrayWay(), 1u);
    EXPECT_EQ(back->ArcRadius(), 50000.0);
    EXPECT_EQ(back->Align(), 2u);
    ExpectPoint(back->ArcCenter(), 9, 10, "arc centre");
    ExpectPoint(back->OrgCenter(), -5, -6, "org centre");
    // Writing the reread text again compares the whole record, including fields without a check of
    // their own above.
    EXPECT_EQ(Record(*back), rec);
    delete back;

    // Through the record factory as a group member reader would.
    RegisterShapeClasses();
    GGraph* g = nullptr;
    ASSERT_EQ(CreateGraphFromFlat(rec.data(), uint32_t(rec.size()), 0, &g), FlatCreate::Created);
    ASSERT_NE(dynamic_cast<GText*>(g), nullptr);
    EXPECT_EQ(Record(*g), rec);
    delete g;
}

// The size must match exactly, both as passed by the caller and as declared in the record: one
// byte less and eight bytes more are both refused.
TEST(GTextRecord, MalformedRecordsAreRefused)
{
    GText t;
    auto rec = Record(t);
    EXPECT_EQ(GText::FromFlat(nullptr, 5888), nullptr);
    // A record shorter than a text record: only the given bytes exist.
    std::vector<uint8_t> shortRec(rec.begin(), rec.begin() + 2424);
    EXPECT_EQ(GText::FromFlat(shortRec.data(), uint32_t(shortRec.size())), nullptr);
    EXPECT_EQ(GText::FromFlat(rec.data(), 5887), nullptr);
    std::vector<uint8_t> longer(rec);
    longer.resize(5896);
    EXPECT_EQ(GText::FromFlat(longer.data(), 5896), nullptr);

    // Overwrites one 32-bit header field per case: the tag at offset 0, the type at 4, the
    // declared size at 8. The tag case differs from a good record in its first byte alone, since
    // 0x54414C47 is stored as 47 4C 41 54 and FLAT is 46 4C 41 54.
    struct Case { uint32_t offset; uint32_t value; const char* what; };
    const Case cases[] = {{8, 5887, "declared size"}, {8, 0xFFFFFFFF, "huge declared size"},
                          {4, 11, "type"}, {0, 0x54414C47, "tag"}};
    for (const Case& c : cases) {
        // Each case starts from a fresh good record, so a refusal comes from that one field.
        std::vector<uint8_t> bad(rec);
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_EQ(GText::FromFlat(bad.data(), 5888), nullptr) << c.what;
    }
}

TEST(GTextRecord, OutOfRangeValuesAreClampedAndTextsTerminated)
{
    GText t;
    auto rec = Record(t);
    FlatTextRecord r;
    std::memcpy(&r, rec.data(), sizeof r);
    // An unknown value falls back to 0 and is not cut to the nearest valid one; a negative radius
    // likewise becomes 0.
    r.array_way = 5;
    r.arc_radius = -3;
    // Fills the arrays to the last unit, leaving no terminator. The reader has to give up the last
    // unit for one: 1024 units yield 1023 characters, and the 32 units of the face name yield 31.
    for (char16_t& c : r.content) c = u'x';
    for (char16_t& c : r.font.lfFaceName) c = u'y';
    std::memcpy(rec.data(), &r, sizeof r);
    GText* back = GText::FromFlat(rec.data(), 5888);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ArrayWay(), 0u);
    EXPECT_EQ(back->ArcRadius(), 0.0);
    EXPECT_EQ(Str(back->Content()).size(), 1023u);
    EXPECT_EQ(Str(back->Font().lfFaceName).size(), 31u);
    delete back;

    // The same limits hold for values that arrive through SetTextParams, not just for those from a
    // record.
    TextParams p;
    InitHpglTextAttr(&p);
    p.array_way = 5;
    p.arc_radius = -3;
    GText s;
    s.SetTextParams(p);
    EXPECT_EQ(s.ArrayWay(), 0u);
    EXPECT_EQ(s.ArcRadius(), 0.0);
}

// The tail offsets, read by an outside reader of the bytes.
TEST(GTextRecord, LayoutReadByPythonStruct)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    GText t;
    t.SetTextParams(SampleParams());
    auto rec = Record(t);
    // Named per process: other builds on this machine run the same test.
    const std::string stem = testing::TempDir() + "gtext_record_" + std::to_string(getpid());
    const std::string path = stem + ".bin";
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rec.data()), rec.size());
    // Offsets are written out as plain numbers so that the check does not depend on the C++
    // struct. Points lie 32 bytes apart: the frame starts at 5512, its third corner is at 5512+64,
    // and the centre follows at 5512+128 = 5640. The arc centre (5672) comes before the org centre
    // (5704). Doubled backslashes reach Python as \r and \n escapes.
    const std::string script =
        "import struct,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "assert len(b)==5888 and b[0:4]==b'FLAT'\n"
        "assert struct.unpack_from('<II',b,4)==(14,5888)\n"
        "assert b[2424:2434].decode('utf-16-le')=='AB\\r\\nC'\n"
        "assert b[4472:4500].decode('utf-16-le')=='/fonts/txt.shx'\n"
        "assert struct.unpack_from('<dddI',b,5512)==(100.0,200.0,0.0,10000)\n"
        "assert struct.unpack_from('<dd',b,5512+64)==(50900.0,25600.0)\n"
        "assert struct.unpack_from('<dd',b,5640)==(7.0,8.0)\n"
        "assert struct.unpack_from('<dd',b,5672)==(9.0,10.0)\n"
        "assert struct.unpack_from('<dd',b,5704)==(-5.0,-6.0)\n"
        "h,w,e,o,wt=struct.unpack_from('<5i',b,5736)\n"
        "assert (h,wt)==(96,400)\n"
        "assert tuple(b[5756:5764])==(0,0,0,1,3,2,1,0)\n"
        "assert b[5764:5786].decode('utf-16-le')=='Courier New'\n"
        "assert struct.unpack_from('<I',b,5828)==(1,)\n"
        "assert struct.unpack_from('<dd',b,5832)==(500.0,50000.0)\n"
        "assert struct.unpack_from('<II',b,5848)==(1,0)\n"
        "assert struct.unpack_from('<dII',b,5856)==(100.0,2,0)\n"
        "assert struct.unpack_from('<dII',b,5872)==(3000.0,1,0)\n";
    const std::string scriptPath = stem + ".py";
    std::ofstream(scriptPath) << script;
    // A failed assert ends Python with a non-zero exit code. EXPECT rather than ASSERT lets the
    // test go on to remove both files.
    EXPECT_EQ(std::system(("python3 " + scriptPath + " " + path).c_str()), 0);
    std::remove(path.c_str());
    std::remove(scriptPath.c_str());
}

// Corners 0, 1 and 3 are kept and corner 2 is derived as corner 1 + corner 3 - corner 0. In the
// last case (R, 0) + (100, R) - (0, 0) gives (R + 100, R), and the given (3R, 5R) is dropped.
// Mirrored, sheared and turned frames already satisfy this and pass through unchanged.
TEST(GTextParams, FrameIsNormalisedToAParallelogram)
{
    struct Case {
        const char* what;
        GPoint in[4];
        GPoint out[4];
    };
    const double R = 25400;
    const double c = std::cos(0.5), s = std::sin(0.5);
    // Turns by 0.5 radians about the origin, then shifts by (10, 20), so that no side is parallel
    // to an axis.
    auto rot = [&](double x, double y) { return GPoint(10 + c * x - s * y, 20 + s * x + c * y); };
    const Case cases[] = {
        {"wide", {{0, 0}, {2 * R, 0}, {2 * R, R}, {0, R}}, {{0, 0}, {2 * R, 0}, {2 * R, R}, {0, R}}},
        {"mirrored", {{0, 0}, {R, 0}, {R, -R}, {0, -R}}, {{0, 0}, {R, 0}, {R, -R}, {0, -R}}},
        {"sheared", {{0, 0}, {R, 0}, {R + 100, R}, {100, R}}, {{0, 0}, {R, 0}, {R + 100, R}, {100, R}}},
        {"turned", {rot(0, 0), rot(R, 0), rot(R, 2 * R), rot(0, 2 * R)},
         {rot(0, 0), rot(R, 0), rot(R, 2 * R), rot(0, 2 * R)}},
        {"no parallelogram", {{0, 0}, {R, 0}, {3 * R, 5 * R}, {100, R}}, {{0, 0}, {R, 0}, {R + 100, R}, {100, R}}},
    };
    for (const Case& k : cases) {
        TextParams p;
        InitHpglTextAttr(&p);
        for (int i = 0; i < 4; ++i) p.adjust[i] = k.in[i];
        GText t;
        t.SetTextParams(p);
        for (int i = 0; i < 4; ++i)
            ExpectPoint(t.Frame(i), k.out[i].x, k.out[i].y, k.what);
        // Stays at exactly 25400 in every case, even where the frame is twice as wide or as high.
        EXPECT_EQ(t.ReferenceSize(), R);
    }
}

// With all corners on one point both sides have length zero, so dividing by a side length would
// give NaN or infinity.
TEST(GTextParams, CollapsedFrameStaysFinite)
{
    TextParams p;
    InitHpglTextAttr(&p);
    for (GPoint& f : p.adjust) f = GPoint(5, 5);
    GText t;
    t.SetTextParams(p);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(t.Frame(i).x) && std::isfinite(t.Frame(i).y)) << i;
        ExpectPoint(t.Frame(i), 5, 5, "collapsed");
    }
}

TEST(GTextParams, GetGivesBackWhatSetStored)
{
    GText t;
    const TextParams in = SampleParams();
    t.SetTextParams(in);
    TextParams out;
    t.GetTextParams(out);
    // Compares the full arrays, so the units behind the terminator have to survive as well.
    EXPECT_EQ(std::memcmp(out.content, in.content, sizeof in.content), 0);
    EXPECT_EQ(std::memcmp(&out.font, &in.font, sizeof in.font), 0);
    EXPECT_EQ(out.Text_Height, 3000.0);
    EXPECT_EQ(out.line_interval, 100.0);
    EXPECT_EQ(out.char_dist, 500.0);
    EXPECT_EQ(out.Font_Type, 1u);
    EXPECT_EQ(out.Text_ShowCircle, 1u);
}

// Each transform, on a text along lines and along an arc, against the placement
// the operation must give.
TEST(GTextTransform, PlacementTable)
{
    // Side of the square frame that InitHpglTextAttr supplies; the loop below overrides the
    // centres but not the frame.
    const double R = 25400;
    struct Case {
        const char* what;
        // Decides whether the arc centre takes part: with 0 it stays at (300, 400), with 1 it is
        // transformed like the centre. A move by (10, 20) therefore gives (310, 420) only in the
        // arc case.
        uint32_t arrayWay;
        // Runs on a text already set up, so a case may also lock or invalidate it first to show
        // that the transform is then ignored.
        std::function<void(GText&)> op;
        GPoint frame[4];
        // Two worked cases. With both shears at 0.5, x goes first: 1000 + 0.5 * 2000 = 2000, then
        // y uses the new x: 2000 + 0.5 * 2000 = 3000; using the old x would give 2500. Scaling by
        // 0.5 about 25400 gives 25400 + 0.5 * (1000 - 25400) = 13200.
        GPoint center;
        GPoint arcCenter;
    };
    // Start: unit-square frame, center (1000, 2000), arc centre (300, 400), org centre (-50, -60).
    const Case cases[] = {
        {"move lines", 0, [](GText& t) { t.Move(10, 20, 0); },
         {{10, 20}, {R + 10, 20}, {R + 10, R + 20}, {10, R + 20}}, {1010, 2020}, {300, 400}},
        {"move arc", 1, [](GText& t) { t.Move(10, 20, 0); },
         {{10, 20}, {R + 10, 20}, {R + 10, R + 20}, {10, R + 20}}, {1010, 2020}, {310, 420}},
        {"rotate quarter", 1, [](GText& t) { t.Rotate(GPoint(0, 0), kPi / 2); },
         {{0, 0}, {0, R}, {-R, R}, {-R, 0}}, {-2000, 1000}, {-400, 300}},
        {"shear x", 0, [](GText& t) { t.Shear(GPoint(0, 0), 0.5, 0); },
         {{0, 0}, {R, 0}, {1.5 * R, R}, {0.5 * R, R}}, {2000, 2000}, {300, 400}},
        {"shear both, y after x", 1, [](GText& t) { t.Shear(GPoint(0, 0), 0.5, 0.5); },
         {{0, 0}, {R, 0.5 * R}, {1.5 * R, 1.75 * R}, {0.5 * R, 1.25 * R}}, {2000, 3000}, {500, 650}},
        {"mirror vertical x=100", 1, [](GText& t) { t.Mirror(GPoint(100, 0), GPoint(100, 5)); },
         {{200, 0}, {200 - R, 0}, {200 - R, R}, {200, R}}, {-800, 2000}, {-100, 400}},
        {"mirror x axis", 0, [](GText& t) { t.Mirror(GPoint(0, 0), GPoint(1, 0)); },
         {{0, 0}, {R, 0}, {R, -R}, {0, -R}}, {1000, -2000}, {300, 400}},
        {"scale 2,1", 1, [](GText& t) { t.Scale(GPoint(0, 0), 2, 1); },
         {{0, 0}, {2 * R, 0}, {2 * R, R}, {0, R}}, {2000, 2000}, {600, 400}},
        {"scale about centre", 0, [](GText& t) { t.Scale(GPoint(25400, 25400), 0.5, 0.5); },
         {{0.5 * R, 0.5 * R}, {R, 0.5 * R}, {R, R}, {0.5 * R, R}}, {13200, 13700}, {300, 400}},
        {"scale by zero does nothing", 1, [](GText& t) { t.Scale(GPoint(0, 0), 0, 0); },
         {{0, 0}, {R, 0}, {R, R}, {0, R}}, {1000, 2000}, {300, 400}},
        {"shear by zero does nothing", 1, [](GText& t) { t.Shear(GPoint(0, 0), 1e-6, 0); },
         {{0, 0}, {R, 0}, {R, R}, {0, R}}, {1000, 2000}, {300, 400}},
        {"mirror on one point does nothing", 1, [](GText& t) { t.Mirror(GPoint(3, 3), GPoint(3, 3)); },
         {{0, 0}, {R, 0}, {R, R}, {0, R}}, {1000, 2000}, {300, 400}},
        {"locked text stays", 1, [](GText& t) { t.SetLock(1); t.Move(10, 20, 0); },
         {{0, 0}, {R, 0}, {R, R}, {0, R}}, {1000, 2000}, {300, 400}},
        {"invalid text stays", 1, [](GText& t) { t.SetValid(0); t.Rotate(GPoint(0, 0), 1.0); },
         {{0, 0}, {R, 0}, {R, R}, {0, R}}, {1000, 2000}, {300, 400}},
    };
    // The cases that must do nothing are still measurable: a shear of 1e-6, if applied, would
    // shift the upper corners by about 0.025, far above the tolerance of ExpectPoint.
    for (const Case& k : cases) {
        TextParams p;
        InitHpglTextAttr(&p);
        p.center = GPoint(1000, 2000);
        p.Text_ArcCenter = GPoint(300, 400);
        p.Text_OrgCenter = GPoint(-50, -60);
        p.array_way = k.arrayWay;
        // Arbitrary, distinct layout values, there to prove that even scaling leaves them alone.
        p.Text_Height = 1234;
        p.char_dist = 5;
        p.line_interval = 6;
        p.arc_radius = 7;
        GText t;
        t.SetTextParams(p);
        k.op(t);
        for (int i = 0; i < 4; ++i)
            ExpectPoint(t.Frame(i), k.frame[i].x, k.frame[i].y, k.what);
        ExpectPoint(t.Center(), k.center.x, k.center.y, k.what);
        ExpectPoint(t.ArcCenter(), k.arcCenter.x, k.arcCenter.y, k.what);
        // The arc's circle centre is a layout value, never placed by a transform.
        ExpectPoint(t.OrgCenter(), -50, -60, k.what);
        // The frame carries the size; the layout values stay.
        EXPECT_EQ(t.TextHeight(), 1234.0) << k.what;
        EXPECT_EQ(t.CharDist(), 5.0) << k.what;
        EXPECT_EQ(t.LineInterval(), 6.0) << k.what;
        EXPECT_EQ(t.ArcRadius(), 7.0) << k.what;
    }
}

TEST(GTextTransform, MirrorOnASlopedLine)
{
    // The axis runs through the origin along (1, 2). The point (1, 2) lies on it and stays; (2,
    // -1) is at right angles to it, as 1*2 + 2*(-1) = 0, and so lands on its opposite (-2, 1).
    for (auto [x, y, ex, ey] : {std::array<double, 4>{1, 2, 1, 2}, std::array<double, 4>{2, -1, -2, 1}}) {
        TextParams p;
        InitHpglTextAttr(&p);
        p.center = GPoint(x, y);
        GText t;
        t.SetTextParams(p);
        t.Mirror(GPoint(0, 0), GPoint(1, 2));
        ExpectPoint(t.Center(), ex, ey, "sloped mirror");
    }
}

TEST(GTextTransform, LabelFollowsAndMirrorFlipsTheLabelText)
{
    GText t;
    t.SetLabelPoint(GPoint(5, 6));
    t.SetShowText(u"L");
    t.Move(1, 1, 0);
    ExpectPoint(t.GetLabelPoint(), 6, 7, "moved label");
    // Mirroring on the y axis negates x and also swaps the label text from L to R.
    t.Mirror(GPoint(0, 0), GPoint(0, 1));
    ExpectPoint(t.GetLabelPoint(), -6, 7, "mirrored label");
    EXPECT_EQ(Str(t.ShowText()), u"R");
}

TEST(GTextOutline, GeneratedOnceTransformedAlongAndDroppedByUnit)
{
    GeneratorScope scope(FrameOutline);
    GText t;
    t.SetLayerId(3);
    GBox box;
    // Asking for the bounds is enough to trigger the generator; no separate build call is needed.
    t.GetBoundRect(box);
    EXPECT_EQ(g_generated, 1);
    EXPECT_EQ(t.TrueTypeFactor(), 2.5);
    ExpectPoint(box.max, 25400, 25400, "generated box");
    GGroup* outline = t.GetGeometry();
    ASSERT_NE(outline, nullptr);
    GLine* line = dynamic_cast<GLine*>(*outline->FirstMember());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LayerId(), 3u);
    EXPECT_EQ(line->IsClosed(), 1u);

    t.Move(100, 0, 0);
    t.GetBoundRect(box);
    EXPECT_EQ(g_generated, 1);  // transformed, not generated again
    ExpectPoint(box.min, 100, 0, "moved outline");

    // A change of unit discards the outline, so the group and line fetched above are not used past
    // this point. The next query generates from the moved frame, hence the minimum at x = 100.
    t.SetUnit(10);
    EXPECT_FALSE(t.HasOutline());
    t.GetBoundRect(box);
    EXPECT_EQ(g_generated, 2);
    ExpectPoint(box.min, 100, 0, "regenerated outline");

    // A copy has its own outline.
    GText copy(t);
    // The copy keeps the factor but builds its own outline when asked.
    EXPECT_FALSE(copy.HasOutline());
    EXPECT_EQ(copy.TrueTypeFactor(), 2.5);
}

TEST(GTextOutline, ParametersDropTheOutline)
{
    GeneratorScope scope(FrameOutline);
    GText t;
    t.SetLayerId(1);
    ASSERT_NE(t.GetGeometry(), nullptr);
    TextParams p;
    t.GetTextParams(p);
    // Both right-hand corners move together. Changing corner 2 alone would have no effect, as it
    // is recomputed from the other three.
    p.adjust[1].x = p.adjust[2].x = 50800;
    t.SetTextParams(p);
    EXPECT_FALSE(t.HasOutline());
    GBox box;
    t.GetBoundRect(box);
    ExpectPoint(box.max, 50800, 25400, "new frame");
}

TEST(GTextOutline, LayerChangeRefilesThePolylines)
{
    GeneratorScope scope(FrameOutline);
    GText t;
    t.SetLayerId(2);
    GGroup* outline = t.GetGeometry();
    ASSERT_NE(outline, nullptr);
    // Setting the same layer again must neither lose nor duplicate the polyline.
    t.SetLayerId(2);
    EXPECT_EQ(outline->LayerMemberCount(2), 1u);
    // The group pointer is held across the change: the polylines are refiled within the same
    // group, and both the per-layer count and the line's own layer have to follow.
    t.SetLayerId(7);
    EXPECT_EQ(outline->LayerMemberCount(2), 0u);
    EXPECT_EQ(outline->LayerMemberCount(7), 1u);
    EXPECT_EQ((*outline->FirstMember())->LayerId(), 7u);
}

TEST(GTextOutline, ExplodeHandsOnCopiesOrTheTextItself)
{
    GeneratorScope scope(FrameOutline);
    GText t;
    t.SetLayerId(4);
    t.SetColor(0xFF);
    GGroup target;
    t.Explode(&target, nullptr, ExplodeMode::Flatten);
    ASSERT_EQ(target.MemberCount(), 1u);
    GGraph* first = *target.FirstMember();
    EXPECT_NE(dynamic_cast<GLine*>(first), nullptr);
    EXPECT_EQ(first->LayerId(), 4u);
    // The first call handed over copies, so the cache still serves this one: the target grows to
    // two while the generator count stays at 1.
    t.Explode(&target, nullptr, ExplodeMode::Flatten);  // from the cached outline
    EXPECT_EQ(target.MemberCount(), 2u);
    EXPECT_EQ(g_generated, 1);

    GGroup other;
    t.Explode(&other, nullptr, ExplodeMode::Generate | ExplodeMode::Expand);  // no bit in common with 0xFA
    ASSERT_EQ(other.MemberCount(), 1u);
    EXPECT_NE(dynamic_cast<GText*>(*other.FirstMember()), nullptr);

    // The processing form: open copies with the line type applied.
    GGroup contour;
    LineTypeParams lt;
    InitLineTypeParams(&lt);
    t.BuildContour(&contour, nullptr, &lt);
    ASSERT_EQ(contour.MemberCount(), 1u);
    GGraph* c = *contour.FirstMember();
    EXPECT_EQ(c->IsClosed(), 0u);
    EXPECT_EQ(c->ExplodeMask(), 0xF0u);
    // FrameOutline sets no colour on its polyline; 0xFF is the text's own colour.
    EXPECT_EQ(c->Color(), 0xFFu);
}

TEST(GTextOutline, WithoutAnOutlineTheQueriesReportNothing)
{
    // Covers no generator at all and one that gives up. The cast gives both list entries the same
    // pointer type, without which the element type could not be deduced.
    for (auto gen : {static_cast<GText::OutlineGenerator>(nullptr), &AbandonOutline}) {
        GeneratorScope scope(gen);
        TextParams p;
        InitHpglTextAttr(&p);
        p.center = GPoint(40, 50);
        GText t;
        t.SetTextParams(p);
        t.SetLayerId(0);
        EXPECT_EQ(t.GetGeometry(), nullptr);
        EXPECT_FALSE(t.HasOutline());
        // Values unlike any real result, so that an output left alone can be told from one that
        // was written.
        GBox box(GPoint(-1, -1), GPoint(-1, -1));
        t.GetBoundRect(box);
        ExpectPoint(box.min, -1, -1, "box left as it was");
        GPoint start(7, 7), end;
        t.GetEndPoints(0, GPoint(), start, end);
        ExpectPoint(end, 40, 50, "end is the centre");
        ExpectPoint(start, 7, 7, "start untouched");
        GPoint mark(9, 9);
        // Unlike the box and the start point, the mark is written even without an outline.
        t.GetMarkPoint(mark);
        ExpectPoint(mark, 0, 0, "mark at the origin");
        EXPECT_FALSE(t.Contains(GPoint(10, 10)));
        double tol = 5;
        uint32_t flags = 1;
        // The point lies exactly on the centre and still misses, because flags is 1 here; the
        // anchor test below hits with flags 2. A miss clears flags, and a null hit pointer is
        // accepted.
        EXPECT_EQ(t.HitTest(GPoint(40, 50), tol, flags, nullptr), 0);
        EXPECT_EQ(flags, 0u);
        GGroup target;
        t.Explode(&target, nullptr, ExplodeMode::Flatten);
        EXPECT_EQ(target.MemberCount(), 0u);
        // An abandoned generation leaves nothing behind, so every request tries again.
        if (gen)
            EXPECT_GT(g_generated, 1);
        else
            EXPECT_EQ(g_generated, 0);
    }
}

TEST(GTextOutline, HitOnTheAnchor)
{
    TextParams p;
    InitHpglTextAttr(&p);
    p.center = GPoint(100, 100);
    GText t;
    t.SetTextParams(p);
    double tol = 5;
    uint32_t flags = 2;
    GPoint hit;
    // The offset (3, 4) has length 5, equal to the tolerance, so the limit is inclusive. The hit
    // point returned is the anchor itself, not the point asked about.
    EXPECT_EQ(t.HitTest(GPoint(103, 104), tol, flags, &hit), 1);
    EXPECT_EQ(flags, 2u);
    EXPECT_DOUBLE_EQ(tol, 5.0);
    ExpectPoint(hit, 100, 100, "anchor");
    // Just below the distance of 5 the same point misses, and flags is cleared.
    tol = 4;
    flags = 2;
    EXPECT_EQ(t.HitTest(GPoint(103, 104), tol, flags, &hit), 0);
    EXPECT_EQ(flags, 0u);
}
