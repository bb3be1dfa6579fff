/*
 * Checks how GBitmap turns stored pixels into grey values and how the 3x3 and 5x5 filters change a
 * raster. The helpers build small placed bitmaps; the tests read single pixels, run the contrast,
 * light and gamma steps, and then render whole rasters. Those rasters start filled with 254, a
 * value the rendered images avoid, so a pixel still at 254 was not painted.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/RasterFilters.h"
#include "filter/platform/FilterAngles.h"

using namespace rastertest;

namespace {
std::unique_ptr<GBitmap> Flat24(uint32_t rgb, int w = 4, int h = 4)
{
    BmpLayout s;
    s.bits = 24;
    s.width = w;
    s.height = h;
    s.pixel = [rgb](int, int) { return rgb; };
    return std::unique_ptr<GBitmap>(PlacedBitmap(MakeBmp(s), 0, 0, 25400, 25400));
}

std::unique_ptr<GBitmap> Grey8(int w, int h, std::function<uint32_t(int, int)> f)
{
    BmpLayout s;
    s.bits = 8;
    s.width = w;
    s.height = h;
    s.pixel = std::move(f);
    // One image pixel covers 254 units, so the scale 100 / 25400 used below makes one raster pixel
    // of each image pixel.
    return std::unique_ptr<GBitmap>(PlacedBitmap(MakeBmp(s), 0, 0, 25400.0 * w / 100, 25400.0 * h / 100));
}
} // namespace

TEST(BitmapReadGrey, GreyFormulaVisionAndOutside)
{
    EXPECT_EQ(Flat24(0x1E140A)->ReadGrey(1, 1), 21);   // R 30, G 20, B 10
    auto red = Flat24(0xFF0000);
    red->vision = 1;
    EXPECT_EQ(red->ReadGrey(0, 0), 254);
    auto black = Flat24(0x000000);
    black->vision = 1;
    EXPECT_EQ(black->ReadGrey(0, 0), 1);
    auto white = Flat24(0xFFFFFF);
    white->vision = 1;
    EXPECT_EQ(white->ReadGrey(0, 0), 253);
    // Outside the image a read gives 255, even with vision at 1, where black inside gives 1. With
    // invert at 1 the grey outside becomes 0, while ReadColour still gives 255 for each channel.
    EXPECT_EQ(black->ReadGrey(-1, 0), 255);
    black->invert = 1;
    EXPECT_EQ(black->ReadGrey(4, 0), 0);
    uint8_t b, g, r;
    black->ReadColour(0, 9, b, g, r);
    EXPECT_EQ(b + g + r, 3 * 255);

    BmpLayout s16;
    s16.bits = 16;
    s16.pixel = [](int, int) { return uint32_t(31 << 10); };   // red 31
    std::unique_ptr<GBitmap> w16(PlacedBitmap(MakeBmp(s16), 0, 0, 1, 1));
    w16->ReadColour(0, 0, b, g, r);
    // The 5-bit red 31 widens to 31 * 8 = 248, and its grey is 7440 / 100 = 74 in whole numbers.
    EXPECT_EQ(r, 248);
    EXPECT_EQ(w16->ReadGrey(0, 0), 248 * 30 / 100);
}

TEST(BitmapChain, ContrastLightAndGamma)
{
    GBitmap b;
    // A contrast of -127 squeezes all 256 values to the middle, and 127 acts as a threshold
    // between 127 and 128.
    b.nContrast = -127;
    for (int v = 0; v < 256; ++v) {
        const int c = b.ApplyContrast(uint8_t(v));
        EXPECT_TRUE(c == 127 || c == 128) << v;
    }
    b.nContrast = 127;
    EXPECT_EQ(b.ApplyContrast(126), 0);
    EXPECT_EQ(b.ApplyContrast(127), 0);
    EXPECT_EQ(b.ApplyContrast(128), 255);
    // Out of range contrast and light stay inside 0..255.
    b.nContrast = 300;
    EXPECT_EQ(b.ApplyContrast(128), 255);
    b.nContrast = -1000;
    EXPECT_LE(b.ApplyContrast(255), 128);
    b.fLight = -2;
    EXPECT_EQ(b.ApplyLight(200), 0);
    b.fLight = 10;
    EXPECT_EQ(b.ApplyLight(200), 255);

    Raster r(256, 1, 0);
    for (int x = 0; x < 256; ++x)
        r.at(x, 0) = uint8_t(x);
    GBitmap g;
    g.bGamma = 1;
    g.fGamma = 1.0;
    Raster id = r;
    g.ApplyChain(id.data(), 256, 1);
    EXPECT_EQ(id.bytes, r.bytes);
    for (double bad : {0.0, -1.0, double(INFINITY), double(NAN)}) {
        g.fGamma = bad;
        Raster t = r;
        g.ApplyChain(t.data(), 256, 1);   // stays in its bytes (ASan) whatever the gamma
    }
}

TEST(BitmapRender, AxisParallelFillsEveryPixelRotatedLeavesCornersAtTheFill)
{
    // The largest value is 19 * 10 + 19 = 209, so no image pixel can be mistaken for the fill 254.
    auto b = Grey8(20, 20, [](int x, int y) { return uint32_t(x * 10 + y); });
    Raster raster(20, 20, 254), raw(20, 20, 254);
    b->RenderGrey(raw.data(), raster.data(), 20, 20, 0, 0, 100 / 25400.0, 100 / 25400.0);
    EXPECT_EQ(std::count(raster.bytes.begin(), raster.bytes.end(), 254), 0);
    // Columns truncate, rows round: (w - 1) / w of a pixel per raster pixel.
    EXPECT_EQ(raster.at(0, 0), b->ReadGrey(0, 0));
    // Raster column 19 reads 19 * 19 / 20 = 18.05, so column 18. At (10, 10) the position is 9.5
    // both ways, which truncates to column 9 and rounds to row 10.
    EXPECT_EQ(raster.at(19, 0), b->ReadGrey(18, 0));
    EXPECT_EQ(raster.at(0, 19), b->ReadGrey(0, 18));
    EXPECT_EQ(raster.at(10, 10), b->ReadGrey(9, 10));

    b->Rotate(b->center, kPi / 4);
    GBox box;
    b->GetBoundRect(box);
    // Turning the 20-pixel square by 45 degrees widens its box to about 28.3 pixels, so n is 28
    // and the raster's corners lie outside the image.
    const int n = int(box.Width() * 100 / 25400 + 0.5);
    for (int smooth = 0; smooth < 3; ++smooth) {
        b->bSmooth = smooth == 1;
        b->bSharpen = smooth == 2;
        Raster r2(n, n, 254), raw2(n, n, 254);
        b->RenderGrey(raw2.data(), r2.data(), n, n, 0, 0, 100 / 25400.0, 100 / 25400.0);
        EXPECT_EQ(r2.at(0, 0), 254) << smooth;
        EXPECT_EQ(r2.at(n - 1, n - 1), 254) << smooth;
        EXPECT_EQ(r2.at(1, 1), 254) << smooth;   // smoothing brings no black from outside
        EXPECT_NE(r2.at(n / 2, n / 2), 254) << smooth;
    }
    b->bSmooth = b->bSharpen = 0;
    b->invert = 1;
    Raster r3(n, n, 254), raw3(n, n, 254);
    b->RenderGrey(raw3.data(), r3.data(), n, n, 0, 0, 100 / 25400.0, 100 / 25400.0);
    // Inversion covers the whole raster, so the unpainted fill turns from 254 into 1.
    EXPECT_EQ(r3.at(0, 0), 1);
}

TEST(BitmapRender, QuadScanlineCountsACornerOnce)
{
    auto b = Grey8(10, 10, [](int, int) { return 0u; });
    // A diamond: the rows through the top and bottom corners meet one point only.
    const GPoint c[4] = {GPoint(5, 0), GPoint(10, 5), GPoint(5, 10), GPoint(0, 5)};
    GPoint hits[2], img[2];
    // Row 0 touches corner 0, shared by two edges, and must give one hit. Row 5 runs through
    // corners 1 and 3, so it gives two hits, not four.
    EXPECT_EQ(b->QuadScanline(0, hits, img, c), 1);
    EXPECT_EQ(b->QuadScanline(5, hits, img, c), 2);
    EXPECT_DOUBLE_EQ(hits[0].x, 10);
    EXPECT_DOUBLE_EQ(img[0].x, 9);   // corner 1 shows image column w - 1
    EXPECT_DOUBLE_EQ(img[0].y, 0);
}

TEST(RasterFilters, TwoByTwoStaysAndBlurIsInPlace)
{
    Raster tiny(2, 2, 0);
    tiny.at(0, 0) = 10;
    tiny.at(1, 1) = 200;
    const auto before = tiny.bytes;
    Sharpen3x3(tiny.data(), 2, 2);
    GaussianBlur3x3(tiny.data(), 2, 2);
    BoxBlur3x3(tiny.data(), 2, 2);
    EdgeEnhance3x3(tiny.data(), 2, 2);
    MedianFilter5x5(tiny.data(), 2, 2);
    EXPECT_EQ(tiny.bytes, before);

    // 3 x 3 box blur of a single inner pixel: (9 x 90) / 9.
    Raster r(3, 3, 90);
    // The eight neighbours sum to 8 * 90 = 720 and the centre adds 0, so the result is 720 / 9 =
    // 80.
    r.at(1, 1) = 0;
    BoxBlur3x3(r.data(), 3, 3);
    EXPECT_EQ(r.at(1, 1), 80);
    // In place: the second inner pixel sees the first one already blurred.
    Raster s(4, 3, 0);
    s.at(1, 1) = 160;
    GaussianBlur3x3(s.data(), 4, 3);
    EXPECT_EQ(s.at(1, 1), 40);                  // 160 * 4 / 16
    // Read from the unblurred neighbour it would be 160 * 2 / 16 = 20.
    EXPECT_EQ(s.at(2, 1), 5);                   // (40 * 2) / 16 = 5
    // Sharpen: 15 * 100 - 8 * 50 = 1100 / 7 = 157.
    Raster t(3, 3, 50);
    t.at(1, 1) = 100;
    Sharpen3x3(t.data(), 3, 3);
    EXPECT_EQ(t.at(1, 1), 157);
    Raster m(5, 5, 9);
    m.at(2, 2) = 0;
    MedianFilter5x5(m.data(), 5, 5);
    EXPECT_EQ(m.at(2, 2), 9);
}

TEST(BitmapRender, DegenerateQuadrilateralsRenderNothingAndStayDefined)
{
    auto b = Grey8(4, 4, [](int, int) { return 0u; });
    // All four corners on one vertical line, then all on one point.
    const GPoint line[4] = {GPoint(500, 0), GPoint(500, 0), GPoint(500, 1000), GPoint(500, 1000)};
    for (int shape = 0; shape < 2; ++shape) {
        for (int i = 0; i < 4; ++i) {
            b->adjust[i] = shape == 0 ? line[i] : GPoint(500, 500);
            b->adjust[i].x += 0.6;   // off the pixel grid
        }
        b->Move(0, 0, 0);   // drops the cached box
        Raster r(8, 8, 254), raw(8, 8, 254);
        b->RenderGrey(raw.data(), r.data(), 8, 8, 0, 0, 0.01, 0.01);
        // Both renderers paint the same raster, so one count of 8 * 8 = 64 untouched bytes covers
        // them.
        b->RenderGreyPlain(r.data(), 8, 8, 0, 0, 0.01, 0.01);
        EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.end(), 254), 64) << shape;
    }
}
