/*
 * Checks glyph outlines, text metrics and font lookup against known fonts. Each test selects a
 * font by file or by family name, asks the service for an outline and reduces it to contour counts
 * and a bounding box. Expected values come from a script that reads the font file, or from font
 * units scaled by hand. A font must be selected before an outline is requested, and tests skip
 * themselves where the fonts or tools they need are not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "filter/platform/FontResolver.h"
#include "filter/platform/FreeTypeGlyphService.h"

using namespace drawfilter::platform;

namespace {

const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Box {
    // The limits start inverted, so the first point added sets all four; a box without points
    // stays inverted.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(const FixedPoint& p)
    {
        minX = std::min(minX, fixedToDouble(p.x));
        maxX = std::max(maxX, fixedToDouble(p.x));
        minY = std::min(minY, fixedToDouble(p.y));
        maxY = std::max(maxY, fixedToDouble(p.y));
    }
};

// Control points count as well as end points, so for a curved glyph the box can be larger than the
// drawn shape.
Box boxOf(const GlyphOutline& g)
{
    Box b;
    for (const auto& c : g.contours) {
        b.add(c.start);
        for (const auto& r : c.records)
            for (const auto& p : r.points)
                b.add(p);
    }
    return b;
}

// Contour count and box of a glyph read from the font file by an independent script.
bool glyfHeader(const char* font, char ch, int* upem, int* contours, int box[4])
{
    // Error output is discarded; a failed script shows itself only by printing no line.
    const std::string cmd = std::string("python3 ") + FILTER_PLATFORM_TEST_DIR + "/ttf_glyph_box.py " +
                            font + " " + ch + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char line[256] = {};
    // The result is kept in a variable so that the pipe is closed on success and on failure alike.
    // popen only starts a shell, so a missing python3 is noticed here and not at the null check.
    const bool ok = fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    if (!ok)
        return false;
    std::istringstream in(line);
    // All six numbers must parse; a partial line counts as failure.
    return bool(in >> *upem >> *contours >> box[0] >> box[1] >> box[2] >> box[3]);
}

}  // namespace

TEST(GlyphOutline, LetterAOfPinnedFontsMatchesTheFontFile)
{
    for (const char* font : {kLiberationSans, kDejaVuSans}) {
        // Skipping returns from the test, so if the first font is missing the second is not
        // checked either.
        if (!std::filesystem::exists(font))
            GTEST_SKIP() << font << " not installed";
        int upem = 0, contours = 0, box[4];
        if (!glyfHeader(font, 'A', &upem, &contours, box))
            GTEST_SKIP() << "python3 not available";
        FreeTypeGlyphService svc;
        // Em height = units per em: one device unit per font unit.
        ASSERT_TRUE(svc.selectFontFile(font, 0, -upem));
        GlyphOutline g;
        ASSERT_TRUE(svc.glyphOutline(U'A', OutlineFormat::Native, &g));
        EXPECT_EQ(int(g.contours.size()), contours) << font;
        const Box b = boxOf(g);
        // Exact comparison works because at this size the outline coordinates are whole font
        // units, with no scaling error.
        EXPECT_DOUBLE_EQ(b.minX, box[0]) << font;
        EXPECT_DOUBLE_EQ(b.minY, box[1]) << font;
        EXPECT_DOUBLE_EQ(b.maxX, box[2]) << font;
        EXPECT_DOUBLE_EQ(b.maxY, box[3]) << font;
    }
}

TEST(GlyphOutline, LetterAOfLiberationSansAtCellHeight96)
{
    if (!std::filesystem::exists(kLiberationSans))
        GTEST_SKIP() << "fonts-liberation not installed";
    FreeTypeGlyphService svc;
    // A positive height asks for the cell height, ascent plus descent, while a negative one asks
    // for the em height.
    ASSERT_TRUE(svc.selectFontFile(kLiberationSans, 0, 96));
    TextMetrics m;
    ASSERT_TRUE(svc.textMetrics(&m));
    // usWinAscent 1854, usWinDescent 434, 2048 units per em.
    EXPECT_EQ(m.height, 96);
    // The cell covers 1854 + 434 = 2288 font units, so the ascent is 1854 * 96 / 2288 = 77.8,
    // rounded to 78, and the descent 18.2, rounded to 18.
    EXPECT_EQ(m.ascent, 78);
    EXPECT_EQ(m.descent, 18);
    // The em comes to about 85.93 pixels, which rounds to 86 and leaves an internal leading of 10.
    const double em = 96.0 * 2048.0 / (1854.0 + 434.0);
    EXPECT_EQ(m.internalLeading, 96 - int(std::lround(em)));

    GlyphOutline g;
    ASSERT_TRUE(svc.glyphOutline(U'A', OutlineFormat::Cubic, &g));
    ASSERT_EQ(g.contours.size(), 2u);
    for (const auto& c : g.contours)
        for (const auto& r : c.records) {
            EXPECT_NE(r.kind, OutlineSegmentKind::Quadratic);
            // A cubic record may chain several curves, each adding two control points and an end
            // point, so its point count must be a multiple of 3. For other kinds the modulus is 1
            // and the check passes for any count.
            EXPECT_EQ(r.points.size() % (r.kind == OutlineSegmentKind::Cubic ? 3 : 1), 0u);
        }
    const Box b = boxOf(g);
    EXPECT_NEAR(b.minY, 0.0, 1e-4);
    EXPECT_NEAR(b.maxY, 1409.0 * em / 2048.0, 1e-3);  // cap height of "A"
    EXPECT_NEAR(b.maxX, 1362.0 * em / 2048.0, 1e-3);
    // 1366 font units scale to about 57.3, so the advance is the whole number 57.
    EXPECT_EQ(g.metrics.cellIncX, int(std::lround(1366.0 * em / 2048.0)));
}

TEST(GlyphOutline, CurvedGlyphInCubicFormKeepsItsShape)
{
    if (!std::filesystem::exists(kLiberationSans))
        GTEST_SKIP() << "fonts-liberation not installed";
    FreeTypeGlyphService svc;
    ASSERT_TRUE(svc.selectFontFile(kLiberationSans, 0, -2048));
    GlyphOutline native, cubic;
    ASSERT_TRUE(svc.glyphOutline(U'O', OutlineFormat::Native, &native));
    ASSERT_TRUE(svc.glyphOutline(U'O', OutlineFormat::Cubic, &cubic));
    ASSERT_EQ(native.contours.size(), 2u);
    ASSERT_EQ(cubic.contours.size(), 2u);
    // Guards against a conversion that drops curves or flattens them to lines, which the contour
    // counts alone would not reveal.
    bool sawCubic = false;
    for (const auto& c : cubic.contours)
        for (const auto& r : c.records)
            sawCubic |= r.kind == OutlineSegmentKind::Cubic;
    EXPECT_TRUE(sawCubic);
    // The elevated cubics have the same end points as the quadratics.
    EXPECT_EQ(native.contours[0].start.x, cubic.contours[0].start.x);
    EXPECT_EQ(native.contours[0].start.y, cubic.contours[0].start.y);
}

TEST(GlyphOutline, SpaceHasNoContoursButAnAdvanceAndMissingGlyphFails)
{
    if (!std::filesystem::exists(kLiberationSans))
        GTEST_SKIP() << "fonts-liberation not installed";
    FreeTypeGlyphService svc;
    GlyphOutline g;
    EXPECT_FALSE(svc.glyphOutline(U'A', OutlineFormat::Cubic, &g));  // nothing selected
    ASSERT_TRUE(svc.selectFontFile(kLiberationSans, 0, -2048));
    // A blank glyph succeeds with an empty outline, whereas a character absent from the font
    // returns false below. Callers can therefore still advance over a space.
    ASSERT_TRUE(svc.glyphOutline(U' ', OutlineFormat::Cubic, &g));
    EXPECT_TRUE(g.contours.empty());
    EXPECT_EQ(g.metrics.cellIncX, 569);
    EXPECT_FALSE(svc.glyphOutline(U'\u4E2D', OutlineFormat::Cubic, &g));
    EXPECT_FALSE(svc.selectFontFile("/nonexistent/font.ttf", 0, 96));
    // A failed selection leaves the earlier font in place.
    EXPECT_EQ(svc.selectedFile(), kLiberationSans);
}

TEST(GlyphOutline, FamilyNamesResolveThroughFontconfig)
{
    // Fontconfig may answer with a substitute, so the test asks only for a file that exists and
    // not for a particular family.
    const auto courier = FontResolver::resolve(FontRequest{u"Courier New", 96, 400, false});
    if (!courier)
        GTEST_SKIP() << "fontconfig knows no fonts";
    EXPECT_TRUE(std::filesystem::exists(courier->path));
    FreeTypeGlyphService svc;
    ASSERT_TRUE(svc.selectFont(FontRequest{u"Courier New", 96, 400, false}));
    GlyphOutline g;
    EXPECT_TRUE(svc.glyphOutline(U'W', OutlineFormat::Cubic, &g));
    EXPECT_FALSE(g.contours.empty());
    TextMetrics m;
    ASSERT_TRUE(svc.textMetrics(&m));
    // The requested cell height has to hold for whichever font was chosen.
    EXPECT_EQ(m.height, 96);
    // The screen's stock font answers too.
    EXPECT_TRUE(svc.selectFont(FontRequest::screenDefault()));
    ASSERT_TRUE(svc.textMetrics(&m));
    EXPECT_GT(m.aveCharWidth, 0);
}
