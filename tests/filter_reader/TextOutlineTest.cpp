/*
 * Runs TextOutline::Generate on short strings and measures the line shapes it puts into a GGroup.
 * One set of cases uses an installed outline font, pinned by the fixture before each test and
 * skipped where the file is absent. The other set writes small stroke fonts to temporary files and
 * passes their paths in, so it runs on any machine. Results are judged by bounding box and line
 * count, which leaves the exact curve points free to change. The last case checks Decompose, which
 * splits a four-corner frame into scale, angle and mirror.
 */
#include "ShxBytes.h"
#include "filter/text/TextOutline.h"

#include "filter/core/GBox.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/core/GraphType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace shxbytes;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

bool HaveFont()
{
    std::ifstream f(kFont);
    return f.good();
}

class TextOutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the pin below is not reached and the test body does
        // not run.
        if (!HaveFont()) GTEST_SKIP() << "no DejaVu font";
        TextOutline::PinFontFile(kFont);
    }
    void TearDown() override { TextOutline::PinFontFile(""); }
};

GBox Box(GGroup& g)
{
    GBox b;
    g.GetBoundRect(b);
    return b;
}

// The first character of name is dropped and the process id put in its place, so "/shx_a.shx" in
// process 1234 becomes "1234shx_a.shx" in the temp directory. Test processes running side by side
// therefore do not overwrite each other. The stream closes on return, so the file is complete when
// the caller uses it; the caller removes it.
std::string WriteTemp(const std::vector<uint8_t>& bytes, const char* name)
{
    std::string path = std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + (name + 1);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Counts direct members only; a line inside a nested group is not seen.
uint32_t CountLines(GGroup& g)
{
    uint32_t n = 0;
    for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p)) n += (*p)->Type() == GT_LINE;
    return n;
}

TEST_F(TextOutlineTest, WIsTextHeightTall)
{
    TextOutlineInput in;
    in.content = u"W";
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
    EXPECT_GT(f, 0);
    GBox b = Box(out);
    EXPECT_NEAR(10000.0, b.Height(), 1.0);
    // Align 0: the top-left corner of the first line lies on the centre.
    EXPECT_NEAR(0.0, b.min.x, 1.0);
    // With its top at 0 and a height of 10000, the text hangs below the centre, down to about y =
    // -10000.
    EXPECT_NEAR(0.0, b.max.y, 1.0);
    EXPECT_GT(CountLines(out), 0u);
}

TEST_F(TextOutlineTest, TwoLinesAndLineInterval)
{
    TextOutlineInput in;
    in.content = u"A\r\nA";
    double f = 0;
    GGroup two;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &two));
    in.content = u"A";
    double f1 = 0;
    GGroup one;
    ASSERT_TRUE(TextOutline::Generate(in, &f1, &one));
    // Both blocks hold the same glyph, so subtracting one height from the other leaves just the
    // distance between the lines.
    double drop = Box(two).Height() - Box(one).Height();
    EXPECT_NEAR(TextOutline::kReference * f1, drop, 2.0);

    in.content = u"A\r\nA";
    in.lineInterval = 100;
    GGroup spaced;
    double f2 = 0;
    ASSERT_TRUE(TextOutline::Generate(in, &f2, &spaced));
    // Two lines have one gap, so the interval of 100 is added once.
    EXPECT_NEAR(Box(two).Height() + 100, Box(spaced).Height(), 2.0);
}

TEST_F(TextOutlineTest, SpacesOnlyAndOtherFontTypeAreEmpty)
{
    for (uint32_t type : {0u, 2u}) {
        TextOutlineInput in;
        in.content = u"   ";
        in.fontType = type;
        double f = 0;
        GGroup out;
        // Text without strokes is a success with an empty group. Only the group tells it apart
        // from drawn text, not the return value.
        ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
        EXPECT_TRUE(out.IsEmpty());
    }
    TextOutlineInput high;
    high.content = u"A";
    high.layerId = 300; // no group holds it
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(high, &f, &out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(TextOutlineTest, RightAlignment)
{
    TextOutlineInput in;
    in.content = u"AAAA\r\nA";
    in.align = 2;
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
    // The right edge of every stroke group lies at the block's right edge:
    // the lower "A" ends where the upper line ends.
    GBox all = Box(out);
    // Starts below any real coordinate. If no lower stroke is found it keeps this value and the
    // check after the loop fails.
    double lowerMaxX = -1e300;
    for (GGraph::Position p = out.FirstMember(); p; p = out.NextMember(p)) {
        GBox b;
        (*p)->GetBoundRect(b);
        // A group whose top lies under half the block's height belongs to the second line.
        if (b.max.y < all.min.y + (all.Height() / 2)) lowerMaxX = std::max(lowerMaxX, b.max.x);
    }
    EXPECT_NEAR(all.max.x, lowerMaxX, 20.0);
}

TEST_F(TextOutlineTest, ArcArrangement)
{
    TextOutlineInput in;
    in.content = u"AB";
    in.arrayWay = 1;
    in.arcRadius = 50000;
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
    GBox b = Box(out);
    EXPECT_TRUE(std::isfinite(b.min.x) && std::isfinite(b.max.y));
    EXPECT_GT(CountLines(out), 0u);
    // The block's centre ends on the text's centre.
    EXPECT_NEAR(0.0, (b.min.x + b.max.x) / 2, 1.0);
    EXPECT_NEAR(0.0, (b.min.y + b.max.y) / 2, 1.0);
    in.arcRadius = 0; // no turn, but still finite and placed
    GGroup flat;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &flat));
    GBox fb = Box(flat);
    EXPECT_TRUE(std::isfinite(fb.min.x) && std::isfinite(fb.max.x));
}

TEST(TextOutlineShx, StrokesScaledToTextHeight)
{
    // 'A' (65) maps to position 34: fill the font up to that position.
    std::vector<Shape> shapes;
    // Each filler has a single stroke, so a lookup that lands on the wrong position yields fewer
    // lines than the 6 expected below (3 strokes for each of 2 letters).
    for (uint16_t i = 0; i < 40; ++i) shapes.push_back({i, Cmd({0x14, 0})});
    shapes[34] = {65, Cmd({0x14, 0x10, 0x1C, 0})}; // up, right, down
    std::string path = WriteTemp(Unifont(shapes), "/shx_a.shx");
    TextOutlineInput in;
    in.content = u"AA";
    in.fontType = 1;
    in.fontPath = std::u16string(path.begin(), path.end());
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
    EXPECT_EQ(6u, CountLines(out));
    // The glyph rises a single font unit, so this height comes entirely from the scaling.
    EXPECT_NEAR(10000.0, Box(out).Height(), 1e-6);
    std::remove(path.c_str());
}

TEST(TextOutlineShx, MissingOrShapeLayoutFontGivesNoOutline)
{
    TextOutlineInput in;
    in.content = u"A";
    in.fontType = 1;
    in.fontPath = u"/nonexistent.shx";
    double f = 0;
    GGroup out;
    EXPECT_FALSE(TextOutline::Generate(in, &f, &out));
    std::string path = WriteTemp(ShapeFile({{65, Cmd({0x14, 0})}}), "/shape_layout.shx");
    in.fontPath = std::u16string(path.begin(), path.end());
    EXPECT_FALSE(TextOutline::Generate(in, &f, &out));
    // The same group went through both failed calls, so this covers the missing file and the wrong
    // layout.
    EXPECT_TRUE(out.IsEmpty());
    std::remove(path.c_str());
}

TEST(TextOutlineShx, BigFontCharacter)
{
    std::vector<Shape> shapes;
    for (uint16_t i = 0; i < 40; ++i) shapes.push_back({i, Cmd({0x14, 0})});
    std::string font = WriteTemp(Unifont(shapes), "/shx_base.shx");
    // U+4E2D is D6D0 in CP936.
    std::string big = WriteTemp(BigFont({{0xD6D0, Cmd({0x10, 0x14, 0x18, 0x1C, 0})}}), "/shx_big.shx");
    TextOutlineInput in;
    in.content = u"\x4E2D";
    in.fontType = 1;
    in.fontPath = std::u16string(font.begin(), font.end());
    in.bigFontPath = std::u16string(big.begin(), big.end());
    double f = 0;
    GGroup out;
    ASSERT_TRUE(TextOutline::Generate(in, &f, &out));
    // The base font's shapes have one stroke each; four lines can only come from the big font's
    // glyph.
    EXPECT_EQ(4u, CountLines(out));
    std::remove(font.c_str());
    std::remove(big.c_str());
}

TEST(TextOutlineFrame, Decompose)
{
    // The second edge runs down instead of up, which reverses the turning sense of the corners.
    // The flip is reported in the flag while sy stays positive.
    GPoint mirrored[4] = {GPoint(0, 0), GPoint(25400, 0), GPoint(25400, -25400), GPoint(0, -25400)};
    TextOutline::Frame f = TextOutline::Decompose(mirrored);
    EXPECT_TRUE(f.mirrored);
    EXPECT_NEAR(1.0, f.sy, 1e-12);
    GPoint wide[4] = {GPoint(0, 0), GPoint(50800, 0), GPoint(50800, 25400), GPoint(0, 25400)};
    f = TextOutline::Decompose(wide);
    EXPECT_FALSE(f.mirrored);
    // 50800 / 25400 = 2 along the first edge.
    EXPECT_NEAR(2.0, f.sx, 1e-12);
    EXPECT_NEAR(0.0, f.angle, 1e-12);
}

} // namespace
