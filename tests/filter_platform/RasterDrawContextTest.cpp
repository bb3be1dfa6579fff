/*
 * Checks the software drawing context by painting on small surfaces and reading the pixels back. A
 * test selects a pen, brush or font, or sets a clip or mapping, and then draws, since each drawing
 * call uses the state in force at that moment. Most shapes follow the half-open rule, in which the
 * right and bottom edges or the end of a line are not painted. Colour counts complement the
 * single-pixel checks by revealing paint in places no one looked at. Text tests skip themselves
 * when no font can be selected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filter/platform/DibImage.h"
#include "filter/platform/RasterDrawContext.h"

using namespace drawfilter::platform;

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
// Red sits in the lowest byte of a ColorRef.
constexpr ColorRef kRed = 0x0000FF;

int countColor(const DibImage& img, ColorRef c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

}  // namespace

TEST(RasterDrawContext, LineToPaintsFromStartUpToButNotIncludingEnd)
{
    RasterDrawContext dc(40, 30);
    dc.selectPen(Pen{PenStyle::Solid, 1, kRed});
    dc.moveTo(5, 10);
    dc.lineTo(15, 10);
    for (int x = 5; x < 15; ++x)
        EXPECT_EQ(dc.image().pixel(x, 10), kRed) << x;
    EXPECT_EQ(dc.image().pixel(15, 10), kWhite);
    EXPECT_EQ(dc.image().pixel(4, 10), kWhite);
    EXPECT_EQ(countColor(dc.image(), kRed), 10);
    // The position moves to the end point although that pixel stays unpainted, so a following
    // lineTo starts there and joined lines paint no pixel twice.
    EXPECT_EQ(dc.currentPosition().x, 15);
}

TEST(RasterDrawContext, DiagonalLineIsConnected)
{
    RasterDrawContext dc(40, 40);
    dc.selectPen(Pen{PenStyle::Solid, 1, kRed});
    dc.moveTo(2, 3);
    dc.lineTo(32, 18);
    // One pixel per column, each within one row of the ideal line.
    for (int x = 2; x < 32; ++x) {
        int hits = 0;
        for (int y = 0; y < 40; ++y)
            if (dc.image().pixel(x, y) == kRed) {
                ++hits;
                // The line falls 15 rows over 30 columns, hence the slope of 0.5.
                EXPECT_NEAR(y, 3 + (x - 2) * 0.5, 1.0);
            }
        EXPECT_EQ(hits, 1) << x;
    }
}

TEST(RasterDrawContext, NothingIsWrittenOutsideTheSurfaceOrClip)
{
    RasterDrawContext dc(20, 20);
    dc.selectPen(Pen{PenStyle::Solid, 5, kRed});
    dc.selectBrush(Brush{false, kRed});
    // Far outside, crossing, and huge coordinates: no crash, no wrap-around.
    dc.moveTo(-2000000000, -2000000000);
    // The distance between the two ends is 4000000000 on each axis, more than a signed 32-bit
    // integer can hold.
    dc.lineTo(2000000000, 2000000000);
    dc.ellipse(-2000000000, -5, 2000000000, 5000);
    dc.rectangle(-100, -100, 100, 100);
    dc.setPixel(-1, 0, kRed);
    // 20 is the first column past the right edge.
    dc.setPixel(20, 0, kRed);
    DevRect clip{5, 5, 10, 10};
    RasterDrawContext clipped(20, 20);
    clipped.setClipRect(&clip);
    clipped.selectPen(Pen{PenStyle::Solid, 3, kRed});
    clipped.moveTo(0, 7);
    clipped.lineTo(19, 7);
    // This fills the whole clip area, so the loop below can demand red everywhere inside and
    // nowhere outside. The thick line before it matters only for paint that escapes the clip.
    clipped.fillRect(DevRect{0, 0, 20, 20}, kRed);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The clip is half-open: columns and rows 5 to 9 are inside, 10 is not.
            const bool inside = x >= 5 && x < 10 && y >= 5 && y < 10;
            EXPECT_EQ(clipped.image().pixel(x, y) == kRed, inside) << x << "," << y;
        }
    EXPECT_EQ(clipped.clipBounds().left, 5);
    EXPECT_EQ(clipped.clipBounds().right, 10);
}

TEST(RasterDrawContext, ClippedLineKeepsItsCourse)
{
    RasterDrawContext dc(50, 50);
    dc.selectPen(Pen{PenStyle::Solid, 1, kRed});
    dc.moveTo(-1000, 25);
    dc.lineTo(1000, 25);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(dc.image().pixel(x, 25), kRed);
    // Exactly 50 red pixels means that row 25 is full and that clipping has not shifted any part
    // of the line to another row.
    EXPECT_EQ(countColor(dc.image(), kRed), 50);
}

TEST(RasterDrawContext, EllipseOutlineTouchesItsBoxInsideRightAndBottom)
{
    RasterDrawContext dc(60, 60);
    dc.selectPen(Pen{PenStyle::Solid, 1, kRed});
    dc.selectBrush(Brush{true, 0});
    dc.ellipse(10, 20, 31, 41);  // fits in [10, 30] x [20, 40], centre (20, 30), radius 10
    const DibImage& img = dc.image();
    EXPECT_EQ(img.pixel(10, 30), kRed);
    EXPECT_EQ(img.pixel(30, 30), kRed);
    EXPECT_EQ(img.pixel(20, 20), kRed);
    EXPECT_EQ(img.pixel(20, 40), kRed);
    EXPECT_EQ(img.pixel(20, 30), kWhite);  // hollow brush
    EXPECT_EQ(img.pixel(31, 30), kWhite);
    EXPECT_EQ(img.pixel(20, 41), kWhite);
    // Every painted pixel lies on the circle within a pixel.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (img.pixel(x, y) == kRed) {
                const double r = std::hypot(x - 20.0, y - 30.0);
                EXPECT_NEAR(r, 10.0, 1.0) << x << "," << y;
            }
    // The distance check above looks only at painted pixels, so four lone dots would satisfy it;
    // this count requires a real outline.
    EXPECT_GT(countColor(img, kRed), 50);
}

TEST(RasterDrawContext, EllipseFillsWithTheBrush)
{
    RasterDrawContext dc(40, 40);
    // Without a pen, any red pixel must come from the brush.
    dc.selectPen(Pen{PenStyle::Null, 1, 0});
    dc.selectBrush(Brush{false, kRed});
    dc.ellipse(0, 0, 21, 21);
    EXPECT_EQ(dc.image().pixel(10, 10), kRed);
    // The corner of the bounding box lies outside the ellipse and must stay unfilled.
    EXPECT_EQ(dc.image().pixel(0, 0), kWhite);
    EXPECT_EQ(dc.image().pixel(21, 10), kWhite);
}

TEST(RasterDrawContext, RectangleOutlineAndInterior)
{
    RasterDrawContext dc(30, 30);
    dc.selectPen(Pen{PenStyle::Solid, 1, kRed});
    dc.selectBrush(Brush{false, 0x00FF00});
    dc.rectangle(2, 3, 12, 9);
    const DibImage& img = dc.image();
    EXPECT_EQ(img.pixel(2, 3), kRed);
    // Right and bottom are exclusive, so the box 2, 3, 12, 9 has its last painted corner at (11,
    // 8).
    EXPECT_EQ(img.pixel(11, 8), kRed);
    EXPECT_EQ(img.pixel(12, 8), kWhite);
    EXPECT_EQ(img.pixel(5, 5), 0x00FF00u);
}

TEST(RasterDrawContext, DashedPenLeavesGaps)
{
    RasterDrawContext dc(100, 5);
    dc.selectPen(Pen{PenStyle::Dash, 1, kRed});
    dc.moveTo(0, 2);
    dc.lineTo(99, 2);
    const int painted = countColor(dc.image(), kRed);
    EXPECT_GT(painted, 50);
    // A solid line would paint the 99 pixels from x = 0 to 98, so a smaller count proves gaps, and
    // more than 50 means the dashes outweigh them.
    EXPECT_LT(painted, 99);
}

TEST(RasterDrawContext, FillPolygonAlternateLeavesTheHoleOfAPentagram)
{
    RasterDrawContext alt(100, 100), wind(100, 100);
    // The points are listed so that each edge skips a neighbouring tip, which makes the outline
    // cross itself. It winds around the centre twice: an even count that Alternate leaves empty
    // and a nonzero one that Winding fills.
    const DevPoint star[] = {{50, 5}, {79, 95}, {3, 39}, {97, 39}, {21, 95}};
    alt.fillPolygon(star, 5, FillMode::Alternate, kRed);
    wind.fillPolygon(star, 5, FillMode::Winding, kRed);
    EXPECT_EQ(alt.image().pixel(50, 55), kWhite);  // the centre pentagon
    EXPECT_EQ(wind.image().pixel(50, 55), kRed);
    EXPECT_EQ(alt.image().pixel(50, 20), kRed);  // a tip
    EXPECT_EQ(alt.image().pixel(5, 5), kWhite);
}

TEST(RasterDrawContext, FillPolygonCoversPixelCentresOnly)
{
    RasterDrawContext dc(20, 20);
    const DevPoint sq[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    dc.fillPolygon(sq, 4, FillMode::Alternate, kRed);
    // Centres from 2.5 to 11.5 lie inside on both axes, giving 10 * 10 pixels; the centre of pixel
    // 12, at 12.5, is outside.
    EXPECT_EQ(countColor(dc.image(), kRed), 100);
    EXPECT_EQ(dc.image().pixel(2, 2), kRed);
    EXPECT_EQ(dc.image().pixel(12, 12), kWhite);
}

TEST(RasterDrawContext, StretchUpsideDownMirrorsRows)
{
    DibImage src(2, 2, kWhite);
    src.setPixel(0, 0, kRed);  // top-left
    RasterDrawContext dc(10, 10);
    // The negative height makes the destination run upwards from y = 8. Each source pixel becomes
    // 2 columns by 4 rows, so the red one covers columns 0 and 1 in rows 4 to 7, which is the 8
    // pixels counted below.
    dc.stretchImage(0, 8, 4, -8, src, 0, 0, 2, 2);
    // Destination rows 0..7, mirrored: the red source row lands at the bottom.
    EXPECT_EQ(dc.image().pixel(0, 7), kRed);
    EXPECT_EQ(dc.image().pixel(1, 4), kRed);
    EXPECT_EQ(dc.image().pixel(0, 0), kWhite);
    EXPECT_EQ(dc.image().pixel(3, 7), kWhite);
    EXPECT_EQ(countColor(dc.image(), kRed), 8);
}

TEST(RasterDrawContext, MappingConvertsLogicalToDevice)
{
    RasterDrawContext dc(10, 10);
    // Scales come first, then offsets: x = 10 * 0.5 + 100 = 105 and y = 20 * -0.5 + 200 = 190.
    dc.setMapping(Mapping{0.5, -0.5, 100.0, 200.0});
    const DevPoint p = dc.logicalToDevice(DevPoint{10, 20});
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 190);
}

TEST(RasterDrawContext, TextIsDrawnInTheTextColourWithinItsExtent)
{
    RasterDrawContext dc(200, 60);
    FontRequest font{u"Liberation Sans", -30, 400, false};
    if (!dc.selectFont(font, nullptr))
        GTEST_SKIP() << "no fonts installed";
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColor(kRed);
    // With bottom alignment, the y passed to textOut is the lower edge of the text cell and not
    // the baseline.
    dc.setTextAlign(TextAlign::Bottom);
    const TextMetrics m = dc.textMetrics();
    EXPECT_GT(m.height, 28);
    const DevSize ext = dc.textExtent(u"HH");
    dc.textOut(10, 50, u"HH");
    // The limits start inverted, so the first red pixel sets all four.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (dc.image().pixel(x, y) == kRed) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // If nothing was drawn, the starting values would pass every comparison below, so the test has
    // to stop here.
    ASSERT_GE(maxX, 0);
    EXPECT_GE(minX, 10);
    EXPECT_LT(maxX, 10 + ext.cx);
    // Bottom alignment: "H" sits on the baseline, the descent above y = 50.
    EXPECT_LE(maxY, 50 - m.descent);
    EXPECT_GE(minY, 50 - m.height);
}

TEST(RasterDrawContext, SelectingAFontReturnsThePreviousOne)
{
    RasterDrawContext dc(10, 10);
    FontRequest first{u"Liberation Sans", 20, 400, false};
    FontRequest second{u"DejaVu Sans", 30, 700, false};
    if (!dc.selectFont(first, nullptr))
        GTEST_SKIP() << "no fonts installed";
    FontRequest previous;
    // The second argument receives the font that was selected before the call; null is passed
    // above where that is not wanted.
    ASSERT_TRUE(dc.selectFont(second, &previous));
    EXPECT_EQ(previous.faceName, u"Liberation Sans");
    EXPECT_EQ(previous.height, 20);
    EXPECT_EQ(dc.currentFont().height, 30);
}
