/*
 * Checks the SHX stroke font code in two halves: the interpreter that turns command bytes into
 * segments and arcs, and the loaders that index shapes in a font. Interpreter tests mostly go
 * through RunShape, which wraps the commands in a one-shape font, draws it into a RecordingSink
 * and hands back what was drawn, with the final pen position on request. Loader tests build whole
 * files with shxbytes, some with damaged counts, sizes or offsets, and look at the index that
 * results.
 */
#include "ShxBytes.h"
#include "filter/text/ShxFont.h"
#include "filter/text/ShxInterpreter.h"
#include "filter/platform/FilterAngles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shxbytes;

namespace {

struct Rec {
    bool arc;
    // A segment fills a to d with its two end points and leaves e at 0; an arc holds centre x,
    // centre y, radius, start angle and end angle.
    double a, b, c, d, e;
    bool deasil;
};

class RecordingSink : public ShxSink {
public:
    std::vector<Rec> items;
    void Segment(double x0, double y0, double x1, double y1) override
    {
        items.push_back({false, x0, y0, x1, y1, 0, false});
    }
    void Arc(double cx, double cy, double r, double s, double e, bool deasil) override
    {
        items.push_back({true, cx, cy, r, s, e, deasil});
    }
};

// Runs one shape (number 1, at position 0 of a one-shape font via its number).
RecordingSink RunShape(std::vector<uint8_t> commands, double* px = nullptr, double* py = nullptr)
{
    ShxFont font;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(1, font.LoadShapeFontBytes(Unifont({{1, Cmd(commands)}})));
    ShxInterpreter in;
    in.Reset();
    RecordingSink sink;
    double x = 0, y = 0;
    EXPECT_EQ(1, in.DrawShape(font, sink, &x, &y, 1, 0, false));
    if (px) *px = x;
    if (py) *py = y;
    return sink;
}

void ExpectSeg(const Rec& r, double x0, double y0, double x1, double y1)
{
    EXPECT_FALSE(r.arc);
    EXPECT_NEAR(r.a, x0, 1e-6);
    EXPECT_NEAR(r.b, y0, 1e-6);
    EXPECT_NEAR(r.c, x1, 1e-6);
    EXPECT_NEAR(r.d, y1, 1e-6);
}

} // namespace

TEST(ShxInterpreter, VectorsDrawFromPen)
{
    RecordingSink s = RunShape({0x14, 0x10, 0});
    ASSERT_EQ(2u, s.items.size());
    // In a vector byte the high digit is the length and the low digit the direction: 0x14 is one
    // unit up, 0x10 one unit along +x. One unit comes out as 2000.
    ExpectSeg(s.items[0], 0, 0, 0, 2000);
    ExpectSeg(s.items[1], 0, 2000, 2000, 2000);
}

TEST(ShxInterpreter, DivideScale)
{
    RecordingSink s = RunShape({0x03, 0x02, 0x14, 0});
    ASSERT_EQ(1u, s.items.size());
    ExpectSeg(s.items[0], 0, 0, 0, 1000);
}

TEST(ShxInterpreter, ZeroDivisorDoesNothing)
{
    RecordingSink s = RunShape({0x03, 0x00, 0x14, 0});
    ASSERT_EQ(1u, s.items.size());
    ExpectSeg(s.items[0], 0, 0, 0, 2000);
}

TEST(ShxInterpreter, SkipFlagSkipsWholeCommand)
{
    // 0x0E skips the next command, and its operands must go with it. In the first case a leftover
    // 0x02 would lift the pen and the 0x00 after it would end the shape, so the final 0x10 would
    // draw nothing. In the last case, a flag spent on the pen up would let 0x34 move the pen to y
    // 6000, and the segment would not start at the origin.
    const std::vector<std::vector<uint8_t>> cases = {
        {0x0E, 0x08, 0x02, 0x00, 0x10, 0},             // displacement
        {0x0E, 0x09, 0x02, 0x00, 0x01, 0x01, 0x00, 0x00, 0x10, 0}, // displacement list
        {0x0E, 0x0D, 0x02, 0x00, 0x40, 0x00, 0x00, 0x10, 0},       // bulge list
        {0x0E, 0x34, 0x10, 0},                         // vector
        {0x0E, 0x02, 0x34, 0x01, 0x10, 0},                // pen up takes effect, flag stays for the vector
    };
    for (const auto& c : cases) {
        RecordingSink s = RunShape(c);
        ASSERT_EQ(1u, s.items.size());
        ExpectSeg(s.items[0], 0, 0, 2000, 0);
    }
}

TEST(ShxInterpreter, PenUpMovesWithoutDrawing)
{
    double x, y;
    RecordingSink s = RunShape({0x02, 0x14, 0x01, 0x10, 0}, &x, &y);
    ASSERT_EQ(1u, s.items.size());
    ExpectSeg(s.items[0], 0, 2000, 2000, 2000);
    EXPECT_DOUBLE_EQ(2000, x);
}

TEST(ShxInterpreter, OctantArc)
{
    double x, y;
    RecordingSink s = RunShape({0x0A, 0x01, 0x21, 0}, &x, &y);
    ASSERT_EQ(1u, s.items.size());
    EXPECT_TRUE(s.items[0].arc);
    // 0x21 starts at octant 2, which is 90 degrees, and runs one octant counterclockwise. The pen
    // is on top of the circle, so the centre lies one radius below it, and the arc ends at 135
    // degrees: x = -2000 * 0.7071, y = -2000 + 1414.2.
    EXPECT_NEAR(0, s.items[0].a, 1e-6);
    EXPECT_NEAR(-2000, s.items[0].b, 1e-6);
    EXPECT_NEAR(2000, s.items[0].c, 1e-6);
    EXPECT_FALSE(s.items[0].deasil);
    EXPECT_NEAR(-1414.2, x, 0.05);
    EXPECT_NEAR(-585.8, y, 0.05);
}

TEST(ShxInterpreter, OctantArcOfNoCountMakesNothing)
{
    double x, y;
    // The low digit of 0x20 is the octant count. At zero the pen must stay where it was.
    RecordingSink s = RunShape({0x0A, 0x01, 0x20, 0}, &x, &y);
    EXPECT_TRUE(s.items.empty());
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

TEST(ShxInterpreter, BulgeHalfCircles)
{
    for (int bulge : {127, -127}) {
        double x, y;
        RecordingSink s = RunShape({0x0C, 0x00, 0x0A, static_cast<uint8_t>(static_cast<int8_t>(bulge)), 0}, &x, &y);
        ASSERT_EQ(1u, s.items.size());
        const Rec& r = s.items[0];
        EXPECT_TRUE(r.arc);
        EXPECT_NEAR(0, r.a, 1e-6);
        EXPECT_NEAR(10000, r.b, 1e-6);
        EXPECT_NEAR(10000, r.c, 1e-6);
        // Both signs give the same centre and angles; only deasil tells the halves apart. From -90
        // to 90 degrees, counterclockwise passes on the +x side and clockwise on the -x side.
        EXPECT_NEAR(-kPi / 2, r.d, 1e-9);
        EXPECT_NEAR(kPi / 2, r.e, 1e-9);
        EXPECT_EQ(bulge < 0, r.deasil);
        EXPECT_NEAR(0, x, 1e-9);
        EXPECT_NEAR(20000, y, 1e-9);
    }
}

TEST(ShxInterpreter, BulgeArcCenterSides)
{
    double cx, cy, r;
    // A shallow arc along +x: positive bulge has its centre on the left (above).
    ShxInterpreter::BulgeArcCenter(64, 0, 0, 10, 0, &cx, &cy, &r);
    EXPECT_NEAR(5, cx, 1e-9);
    EXPECT_GT(cy, 0);
    EXPECT_NEAR(r, std::hypot(cx, cy), 1e-9);
    ShxInterpreter::BulgeArcCenter(-64, 0, 0, 10, 0, &cx, &cy, &r);
    EXPECT_LT(cy, 0);
    // With equal end points there is no chord to build on; the radius must be exactly 0 and the
    // centre stay at the point.
    ShxInterpreter::BulgeArcCenter(50, 3, 4, 3, 4, &cx, &cy, &r);
    EXPECT_EQ(3, cx);
    EXPECT_EQ(0, r);
}

TEST(ShxInterpreter, ZeroBulgeIsStraightAndZeroDisplacementNothing)
{
    double x, y;
    // The second bulge moves by 0,0, but its third operand 0x40 must still be consumed. Read as a
    // command, it would be a vector of four units and take x to 18000.
    RecordingSink s = RunShape({0x0C, 0x05, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x40, 0}, &x, &y);
    ASSERT_EQ(1u, s.items.size());
    ExpectSeg(s.items[0], 0, 0, 10000, 0);
    EXPECT_EQ(10000, x);
}

TEST(ShxInterpreter, StackPushPopBounded)
{
    std::vector<uint8_t> c;
    for (int i = 0; i < 12; ++i) c.push_back(0x05);
    c.push_back(0x10);
    // More pops than pushes. Every push saved the origin, so the last vector starts there however
    // many of the pushes the stack kept.
    for (int i = 0; i < 14; ++i) c.push_back(0x06);
    c.push_back(0x14);
    c.push_back(0);
    RecordingSink s = RunShape(c);
    ASSERT_EQ(2u, s.items.size());
    ExpectSeg(s.items[1], 0, 0, 0, 2000);
}

TEST(ShxInterpreter, SubshapeRecursionIsBounded)
{
    // Shape 1 calls itself (position 1) and draws a vector each time.
    ShxFont font;
    ASSERT_EQ(1, font.LoadShapeFontBytes(Unifont({{0, Cmd({0x10, 0})}, {1, Cmd({0x10, 0x07, 0x00, 0x01, 0})}})));
    ShxInterpreter in;
    in.Reset();
    RecordingSink sink;
    double x = 0, y = 0;
    EXPECT_EQ(1, in.DrawShape(font, sink, &x, &y, 1, 1, false));
    // The vector comes before the call, so each level entered draws once: the outer shape and
    // kMaxDepth nested ones.
    EXPECT_EQ(static_cast<size_t>(ShxInterpreter::kMaxDepth + 1), sink.items.size());
}

TEST(ShxInterpreter, SubshapeFanOutIsBounded)
{
    // Each shape calls the next twice: 2^depth calls without a budget.
    std::vector<Shape> shapes{{0, Cmd({0})}};
    // A depth limit alone would not hold this down, because the work doubles at each level; the
    // command budget has to be shared by the nested calls. Shape 39 calls number 40, which the
    // font lacks.
    for (uint16_t n = 1; n < 40; ++n)
        shapes.push_back({n, Cmd({0x10, 0x07, 0x00, static_cast<uint8_t>(n + 1), 0x07, 0x00, static_cast<uint8_t>(n + 1), 0})});
    ShxFont font;
    ASSERT_EQ(1, font.LoadShapeFontBytes(Unifont(shapes)));
    ShxInterpreter in;
    in.Reset();
    RecordingSink sink;
    double x = 0, y = 0;
    in.DrawShape(font, sink, &x, &y, 1, 1, false);
    EXPECT_LE(sink.items.size(), ShxInterpreter::kMaxCommands);
}

TEST(ShxInterpreter, ShapeNumberZeroAndMissing)
{
    ShxFont font;
    ASSERT_EQ(1, font.LoadShapeFontBytes(Unifont({{5, Cmd({0x10, 0})}})));
    ShxInterpreter in;
    RecordingSink sink;
    double x = 0, y = 0;
    EXPECT_EQ(0, in.DrawShape(font, sink, &x, &y, 0, 0, false));
    // Position 0 means a lookup by number: shape 5 does sit at position 0, yet asking for 6 there
    // fails.
    EXPECT_EQ(0, in.DrawShape(font, sink, &x, &y, 6, 0, false));
    EXPECT_EQ(0, in.DrawShape(font, sink, &x, &y, 6, 3, false));
    EXPECT_EQ(1, in.DrawShape(font, sink, &x, &y, 5, 0, false));
}

TEST(ShxFont, ShapeLoaderTakesOnlyUnifont)
{
    ShxFont font;
    EXPECT_EQ(0, font.LoadShapeFontBytes(ShapeFile({{65, Cmd({0x10, 0})}})));
    EXPECT_EQ(0, font.LoadShapeFontBytes(BigFont({{0x8140, Cmd({0x10, 0})}})));
    EXPECT_EQ(0, font.LoadShapeFontBytes({'u', 'n', 'i', 'f', 'o', 'n', 't'})); // no header end
    EXPECT_EQ(1, font.LoadShapeFontBytes(Unifont({{65, Cmd({0x10, 0})}})));
    EXPECT_EQ(ShxFont::KindUnicode, font.kind());
    EXPECT_EQ(1u, font.ShapeCount());
    EXPECT_EQ(0, font.LoadShapeFont("/nonexistent/font.shx"));
}

TEST(ShxFont, BigLoaderReadsEveryLayout)
{
    ShxFont font;
    ASSERT_EQ(1, font.LoadBigFontBytes(BigFont({{0x8140, Cmd({0x10, 0})}, {0xB0A1, Cmd({0x14, 0})}})));
    EXPECT_EQ(ShxFont::KindBigFont, font.kind());
    ASSERT_EQ(2u, font.ShapeCount());
    ASSERT_NE(nullptr, font.FindNumber(0xB0A1));
    EXPECT_EQ(3u, font.FindNumber(0xB0A1)->count); // empty name and two commands

    ASSERT_EQ(1, font.LoadBigFontBytes(ShapeFile({{65, Cmd({0x10, 0})}, {66, Cmd({0x14, 0x10, 0})}})));
    EXPECT_EQ(ShxFont::KindShape, font.kind());
    ASSERT_EQ(2u, font.ShapeCount());
    // Offset + 1 steps over the empty name to the first command.
    EXPECT_EQ(0x14, font.Data()[font.FindNumber(66)->offset + 1]);

    ASSERT_EQ(1, font.LoadBigFontBytes(Unifont({{65, Cmd({0x10, 0})}})));
    EXPECT_EQ(ShxFont::KindUnicode, font.kind());

    // An unknown header still counts as loaded, but the shapes of the load before must be gone.
    EXPECT_EQ(1, font.LoadBigFontBytes(Header("no keyword here")));
    EXPECT_EQ(0u, font.ShapeCount());
}

TEST(ShxFont, CountsAndOffsetsCheckedAgainstFileSize)
{
    // Claims 1000 shapes, holds one.
    std::vector<uint8_t> uni = Unifont({{65, Cmd({0x10, 0})}});
    // Counting back from the end: 3 shape bytes, 4 of record number and size, 4 of description, 2
    // of its length and 4 of shape count.
    size_t d = uni.size() - (4 + 2 + 4 + 4 + 3); // data start
    uni[d] = 0xE8;
    uni[d + 1] = 0x03;
    ShxFont font;
    ASSERT_EQ(1, font.LoadShapeFontBytes(uni));
    EXPECT_EQ(1u, font.ShapeCount());

    // A record whose byte count runs past the end is dropped.
    std::vector<uint8_t> cut = Unifont({{65, Cmd({0x10, 0})}, {66, Cmd({0x10, 0x10, 0x10, 0})}});
    // Leaves 3 of the second shape's 5 bytes.
    cut.resize(cut.size() - 2);
    ASSERT_EQ(1, font.LoadShapeFontBytes(cut));
    EXPECT_EQ(1u, font.ShapeCount());

    // Big font offsets outside the file are dropped.
    std::vector<uint8_t> big = BigFont({{0x8140, Cmd({0x10, 0})}, {0x8141, Cmd({0x10, 0})}});
    size_t entry1 = Header("AutoCAD-86 bigfont 1.0").size() + 10 + 8;
    // The offset follows the entry's number and size, so these bytes make it 0x00FFFFFF, far past
    // the end.
    big[entry1 + 4] = 0xFF;
    big[entry1 + 5] = 0xFF;
    big[entry1 + 6] = 0xFF;
    ASSERT_EQ(1, font.LoadBigFontBytes(big));
    EXPECT_EQ(1u, font.ShapeCount());

    // Shape font with a count far above what the file holds.
    std::vector<uint8_t> sh = ShapeFile({{65, Cmd({0x10, 0})}});
    size_t sd = Header("AutoCAD-86 shapes 1.0").size();
    sh[sd + 4] = 0xFF;
    sh[sd + 5] = 0xFF;
    ASSERT_EQ(1, font.LoadBigFontBytes(sh));
    EXPECT_LE(font.ShapeCount(), 1u);
    for (const ShapeIndexEntry& e : font.Index()) EXPECT_LE(e.offset + e.count, font.DataSize());

    // Truncated data after the header end.
    for (size_t extra = 0; extra < 6; ++extra) {
        std::vector<uint8_t> h = Header("unifont");
        h.resize(h.size() + extra, 0xFF);
        // At most five bytes follow the header, too few for the shape count and description
        // length, which take six.
        EXPECT_EQ(1, font.LoadShapeFontBytes(h));
        EXPECT_EQ(0u, font.ShapeCount());
    }
}

TEST(ShxFont, MapLatin1ToShape)
{
    // Most paths share one table, but some font names have no shape for 208, 222, 240 and 254, and
    // each gap moves later positions down by one. So 233 is 153 in general and 151 for romanc,
    // past two gaps, while 255 drops from 175 to 171 for italicc, past four. The directory is
    // ignored, and case matters: ROMANC.SHX gets the general 153.
    struct Case {
        uint32_t c;
        const char16_t* path;
        int ok;
        uint32_t pos;
    } cases[] = {
        {65, u"x.shx", 1, 34},      {32, u"x.shx", 1, 1},        {233, u"txt.shx", 1, 153},
        {233, u"C:/f/romanc.shx", 1, 151}, {164, u"x.shx", 0, 0}, {215, u"x.shx", 0, 0},
        {130, u"x.shx", 1, 67},     {165, u"x.shx", 1, 101},     {166, u"x.shx", 1, 101},
        {171, u"x.shx", 1, 104},    {177, u"x.shx", 1, 107},     {181, u"x.shx", 1, 107},
        {189, u"x.shx", 1, 111},    {214, u"x.shx", 1, 135},     {216, u"x.shx", 1, 136},
        {255, u"x.shx", 1, 175},    {208, u"romand.shx", 0, 0},  {209, u"romand.shx", 1, 129},
        {216, u"italict.shx", 1, 135}, {222, u"scripts.shx", 0, 0}, {223, u"scriptc.shx", 1, 141},
        {240, u"romant.shx", 0, 0}, {241, u"romant.shx", 1, 158}, {254, u"italicc.shx", 0, 0},
        {255, u"italicc.shx", 1, 171}, {233, u"ROMANC.SHX", 1, 153},
    };
    for (const Case& k : cases) {
        uint32_t pos = 0;
        EXPECT_EQ(k.ok, ShxFont::MapLatin1ToShape(&pos, k.c, k.path)) << k.c;
        if (k.ok) {
            EXPECT_EQ(k.pos, pos) << k.c;
        }
    }
    uint32_t tab = 0;
    ShxFont::MapLatin1ToShape(&tab, 9, u"x.shx");
    ShxFont font;
    // Nothing was loaded into this font, so whatever position the tab left must give null.
    EXPECT_EQ(nullptr, font.AtPosition(tab));
}
