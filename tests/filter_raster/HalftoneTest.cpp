/*
 * Checks the grey raster steps of GBitmap: halftoning by mode number, reduction to a few grey
 * levels, two-level diffusion, and the ramp grown around light areas. Halftone writes to a
 * separate raster, while ReduceLevels, DiffuseTwoLevel and GrowRamp change the raster in place, so
 * cases that compare before and after work on copies. Expected results come from small hand-sized
 * rasters, from black shares counted over flat areas, and for the ramp from RampReference, a slow
 * pass-by-pass model that GrowRamp must match byte for byte.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/HalftoneTables.h"

using namespace rastertest;

namespace {
Raster Halftoned(uint32_t mode, const Raster& src, uint32_t threshold = 127)
{
    GBitmap b;
    b.DotAlgorithm = mode;
    b.nThreshold = threshold;
    // The output starts as 7, so a pixel that Halftone leaves unwritten shows up as neither black
    // nor white.
    Raster out(src.w, src.h, 7);
    b.Halftone(src.bytes.data(), out.data(), src.w, src.h);
    return out;
}

// Ranges are half open, and an end of -1 stands for the full width or height.
int Count(const Raster& r, uint8_t v, int x0 = 0, int x1 = -1, int y0 = 0, int y1 = -1)
{
    if (x1 < 0) x1 = r.w;
    if (y1 < 0) y1 = r.h;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += r.at(x, y) == v;
    return n;
}

// The ramp exactly as described: pass after pass over the whole raster, in place.
void RampReference(const GBitmap& b, Raster& r)
{
    // The pitch is cut to a whole number before it divides the ascent. With sweep_prec 508 and
    // ascent 150, p = 50 and n = 3, and the passes write 172, 115 and 57.
    const int p = int(25400 / b.sweep_prec);
    const int n = int(std::min(b.ascent, 3000.0) / p);
    int seed = b.transparent == 1 ? 255 : 254;
    for (int i = 0; i < n; ++i) {
        const int value = 230 * (n - i) / (n + 1);
        // Border pixels can be written but do not seed, which keeps the 3 x 3 neighbourhood inside
        // the raster.
        for (int y = 1; y <= r.h - 2; ++y)
            for (int x = 1; x <= r.w - 2; ++x)
                if (r.at(x, y) == seed)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if ((dx || dy) && r.at(x + dx, y + dy) == 0)
                                r.at(x + dx, y + dy) = uint8_t(value);
        // The next pass grows from the ring just written, or from any pixel that already had this
        // value.
        seed = value;
    }
}
} // namespace

TEST(Halftone, KnownAnswerOfFloydSteinberg)
{
    Raster r(3, 2, 0);
    const uint8_t v[6] = {100, 200, 50, 0, 255, 128};
    for (int i = 0; i < 6; ++i)
        r.at(i % 3, i / 3) = v[i];
    const Raster out = Halftoned(0, r);
    const uint8_t expect[6] = {0, 255, 0, 0, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.at(i % 3, i / 3), expect[i]) << i;
    EXPECT_EQ(r.at(0, 0), 100);   // the source stays
}

TEST(Halftone, PixelEqualToThresholdAndOneRow)
{
    // A single row also makes the kernels drop the shares meant for rows below it.
    Raster r(5, 1, 140);
    for (uint32_t mode : {0u, 2u, 3u, 4u, 5u, 6u}) {
        const Raster out = Halftoned(mode, r, 140);
        EXPECT_EQ(out.at(0, 0), 0) << mode;
    }
    // Mode 11 turns a pixel equal to the threshold white, where the diffusion modes above turn it
    // black; mode 12 hands the source through unchanged.
    EXPECT_EQ(Halftoned(11, r, 140).at(0, 0), 255);
    EXPECT_EQ(Halftoned(11, r, 141).at(4, 0), 0);
    EXPECT_EQ(Halftoned(12, r, 140).bytes, r.bytes);
}

TEST(Halftone, FlatBackgroundShowsEachKernelsFootprint)
{
    // A pixel of 254 does not exceed the threshold 254 and turns black, but the smallest share of
    // error lifts it over. White pixels therefore show where the taps land: mode 0 alternates from
    // x = 1 on, while mode 6 begins 0, 0 because none of its taps hits the next pixel in the row.
    const Raster flat(12, 6, 254);
    const struct {
        uint32_t mode;
        uint8_t row0[8];
    } cases[] = {
        {0, {0, 255, 0, 255, 0, 255, 0, 255}},   {2, {0, 255, 255, 0, 255, 255, 0, 255}},
        {3, {0, 255, 255, 0, 255, 255, 0, 255}}, {4, {0, 255, 255, 0, 255, 255, 0, 255}},
        {5, {0, 255, 255, 0, 255, 255, 0, 255}}, {6, {0, 0, 255, 255, 0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        const Raster out = Halftoned(c.mode, flat, 254);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out.at(x, 0), c.row0[x]) << "mode " << c.mode << " x " << x;
        const halftone::Kernel k = halftone::DiffusionKernel(c.mode);
        for (int i = 0; i < k.count; ++i) {
            const int x = k.taps[i].dx, y = k.taps[i].dy;
            // Taps with negative dx would fall left of the raster, since the error starts at pixel
            // (0, 0).
            if (x >= 0) {
                EXPECT_EQ(out.at(x, y), 255) << "mode " << c.mode << " tap " << i;
            }
        }
    }
}

TEST(Halftone, OrderedModesAndBlockScreen)
{
    const Raster flat128(8, 8, 128);
    // Grey 128 is about half, so 8 of the 16 positions in each 4 x 4 tile must be white.
    const Raster m1 = Halftoned(1, flat128);
    for (int ty = 0; ty < 8; ty += 4)
        for (int tx = 0; tx < 8; tx += 4)
            EXPECT_EQ(Count(m1, 255, tx, tx + 4, ty, ty + 4), 8);
    for (uint8_t v : {0, 255}) {
        const Raster f(16, 16, v);
        for (uint32_t mode : {1u, 8u})
            EXPECT_EQ(Count(Halftoned(mode, f), v), 256) << int(v) << " mode " << mode;
    }
    EXPECT_EQ(Count(Halftoned(8, Raster(16, 16, 3)), 0), 256);

    const Raster white(8, 8, 255);
    EXPECT_EQ(Halftoned(10, white).bytes, white.bytes);
    const Raster black(16, 8, 0);
    // Two 8 x 8 blocks side by side use different screens. Even a black block keeps one light
    // pixel, hence 63 of 64, and it is written as 254, not 255.
    const Raster m10 = Halftoned(10, black);
    EXPECT_EQ(Count(m10, 0, 0, 8), 63);
    EXPECT_EQ(m10.at(7, 0), 254);   // OA row 0 column 7 holds 63
    EXPECT_EQ(Count(m10, 0, 8, 16), 63);
    EXPECT_EQ(m10.at(8, 0), 254);   // OB row 0 column 0 holds 63
    // A partial block at the edge counts the missing positions as white.
    const Raster part = Halftoned(10, Raster(4, 4, 0));
    // All 16 pixels must be 0 or 254, so none may keep the 7 that Halftoned filled in.
    EXPECT_EQ(Count(part, 0) + Count(part, 254), 16);
}

TEST(Halftone, CoverageOfAGreyRamp)
{
    const std::vector<uint8_t> bands = {8, 24, 48, 64, 96, 128, 160, 192, 207, 232, 247};
    // 96 is a multiple of 4, 8 and 16, so tiles of these sizes fit whole into a band and the
    // counted share is not skewed by cut tiles.
    const int bw = 96, h = 96;
    Raster ramp(int(bands.size()) * bw, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < ramp.w; ++x)
            ramp.at(x, y) = bands[size_t(x / bw)];
    // The tolerance follows how finely a mode can step: 1/16 allows one position in sixteen. For
    // grey 64 the expected black share is 1 - 64/255, about 0.749.
    const struct {
        uint32_t mode;
        double tolerance;
    } ordered[] = {{1, 1 / 16.0}, {7, 1 / 16.0}, {8, 1 / 64.0 + 1 / 255.0}, {9, 1 / 255.0}, {10, 1 / 64.0 + 1 / 255.0}};
    for (const auto& c : ordered) {
        const Raster out = Halftoned(c.mode, ramp);
        for (size_t i = 0; i < bands.size(); ++i) {
            const double share = double(Count(out, 0, int(i) * bw, int(i + 1) * bw)) / (bw * h);
            EXPECT_NEAR(share, 1 - bands[i] / 255.0, c.tolerance + 1e-9) << "mode " << c.mode << " v " << int(bands[i]);
        }
    }
    for (uint32_t mode : {0u, 2u, 3u, 4u, 5u, 6u}) {
        const Raster out = Halftoned(mode, ramp);
        for (size_t i = 0; i < bands.size(); ++i) {
            // The diffusion modes are held to the middle bands, 48 to 207 inclusive; 0.02 of 9216
            // pixels allows about 184 to be off.
            if (bands[i] < 48 || bands[i] > 207)
                continue;
            const double share = double(Count(out, 0, int(i) * bw, int(i + 1) * bw)) / (bw * h);
            EXPECT_NEAR(share, 1 - bands[i] / 255.0, 0.02) << "mode " << mode << " v " << int(bands[i]);
        }
    }
    const Raster m11 = Halftoned(11, ramp, 150);
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ(Count(m11, 0, int(i) * bw, int(i + 1) * bw), bands[i] < 150 ? bw * h : 0);
}

TEST(GreyLevels, ReduceAndTwoLevelDiffusion)
{
    GBitmap b;
    b.gray_level = 2;
    Raster r(4, 1, 0);
    r.at(0, 0) = 127;
    r.at(1, 0) = 128;
    b.ReduceLevels(r.data(), 4, 1);
    EXPECT_EQ(r.at(0, 0), 0);
    EXPECT_EQ(r.at(1, 0), 254);
    b.transparent = 1;
    // The first call has overwritten this pixel, so 128 is set again. With transparent at 1 the
    // top level is 255 instead of 254.
    r.at(1, 0) = 128;
    b.ReduceLevels(r.data(), 4, 1);
    EXPECT_EQ(r.at(1, 0), 255);
    b.transparent = 0;
    b.gray_level = 4;
    // Four levels lie 255 / 3 = 85 apart, and the topmost is again written as 254.
    const uint8_t in[4] = {10, 70, 150, 230}, want[4] = {0, 85, 170, 254};
    for (int i = 0; i < 4; ++i)
        r.at(i, 0) = in[i];
    b.ReduceLevels(r.data(), 4, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.at(i, 0), want[i]);
    // Fewer than two levels leave nothing but black, whatever the input.
    for (uint32_t L : {0u, 1u}) {
        b.gray_level = L;
        Raster z(3, 1, 200);
        b.ReduceLevels(z.data(), 3, 1);
        EXPECT_EQ(Count(z, 0), 3);
    }

    Raster two(3, 2, 0);
    const uint8_t v[6] = {100, 200, 50, 0, 255, 128};
    for (int i = 0; i < 6; ++i)
        two.at(i % 3, i / 3) = v[i];
    // The same six pixels as in the known answer of mode 0 must give the same result here, in
    // place.
    b.DiffuseTwoLevel(two.data(), 3, 2);
    const uint8_t expect[6] = {0, 255, 0, 0, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(two.at(i % 3, i / 3), expect[i]) << i;

    std::mt19937 rng(5);
    Raster noisy(40, 30, 0);
    // About a third of the pixels are forced to 255, so that the rule that white stays white meets
    // many neighbours passing on error.
    for (auto& p : noisy.bytes)
        p = uint8_t(rng() % 3 == 0 ? 255 : rng() % 256);
    Raster done = noisy;
    b.DiffuseTwoLevel(done.data(), 40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (noisy.at(x, y) == 255) {
                ASSERT_EQ(done.at(x, y), 255);
            }
            ASSERT_TRUE(done.at(x, y) == 0 || done.at(x, y) == 255);
        }
    // With a width of one there is no neighbour to either side; the call just has to return.
    Raster narrow(1, 5, 100);
    b.DiffuseTwoLevel(narrow.data(), 1, 5);
}

TEST(AscentRamp, RingsOfFallingGrey)
{
    GBitmap b;
    b.ascent = 150;
    b.sweep_prec = 508;
    Raster r(12, 5, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            r.at(x, y) = 254;
    // Three passes reach columns 6, 7 and 8 beyond the light area, so column 9 stays 0.
    b.GrowRamp(r.data(), 12, 5);
    EXPECT_EQ(r.at(6, 2), 172);
    EXPECT_EQ(r.at(7, 2), 115);
    EXPECT_EQ(r.at(8, 2), 57);
    EXPECT_EQ(r.at(9, 2), 0);
}

TEST(AscentRamp, EqualsThePassByPassRamp)
{
    std::mt19937 rng(11);
    // At 2540 the pitch is 10, and ascent 3000 gives 300 passes for fewer than 230 grey values, so
    // some passes repeat a value. Passes 3 and 4 both write 226, and in such a pass pixels just
    // written act as seeds at once, in scan order. GrowRamp has to reproduce that spread.
    const struct {
        double ascent;
        uint32_t prec, transparent;
    } cases[] = {{150, 508, 0}, {600, 1016, 1}, {3000, 2540, 0}, {2600, 2540, 1}, {3000, 300, 0}};
    for (const auto& c : cases)
        for (int trial = 0; trial < 4; ++trial) {
            GBitmap b;
            b.ascent = c.ascent;
            b.sweep_prec = c.prec;
            b.transparent = c.transparent;
            const int w = 30 + int(rng() % 50), h = 20 + int(rng() % 40);
            Raster r(w, h, 0);
            const uint8_t seed = c.transparent ? 255 : 254;
            // Light blobs with a few stray values, including ring values.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double d = std::hypot(x - w / 3.0, y - h / 2.0);
                    r.at(x, y) = d < h / 5.0 || (x + y) % 17 == 0 ? seed : 0;
                    // A stray value that equals a ring's grey seeds the next pass although no ring
                    // reached it: with three passes, a lone 172 gets 115 around it.
                    if (rng() % 50 == 0)
                        r.at(x, y) = uint8_t(rng() % 256);
                }
            Raster ref = r;
            RampReference(b, ref);
            b.GrowRamp(r.data(), w, h);
            ASSERT_EQ(r.bytes, ref.bytes) << "ascent " << c.ascent << " trial " << trial;
        }
}

TEST(AscentRamp, DegenerateParametersChangeNothing)
{
    Raster r(10, 10, 0);
    r.at(5, 5) = 254;
    const auto before = r.bytes;
    // 25400 / 25401 cut to a whole number is 0, as it is for 60000, and 0 has no quotient at all,
    // so there is no pitch to grow by.
    for (uint32_t prec : {0u, 25401u, 60000u}) {
        GBitmap b;
        b.ascent = 3000;
        b.sweep_prec = prec;
        b.GrowRamp(r.data(), 10, 10);
        EXPECT_EQ(r.bytes, before) << prec;
    }
    GBitmap big, capped;
    big.ascent = 9000;
    capped.ascent = 3000;
    big.sweep_prec = capped.sweep_prec = 2540;
    Raster a = r, c = r;
    big.GrowRamp(a.data(), 10, 10);
    capped.GrowRamp(c.data(), 10, 10);
    EXPECT_EQ(a.bytes, c.bytes);
    // Without this check the two rasters would also agree if neither call had done anything.
    EXPECT_NE(a.bytes, before);
}
