/*
 * Smooths, sharpens and denoises 8-bit rasters in place, reading a small window around each inner
 * pixel. The Gaussian and box blurs only supply weights to Convolve3x3, and UnsharpBoost runs it
 * on a copy to get its reference blur. Sharpen3x3 and EdgeEnhance3x3 collect their results in a
 * separate buffer first, so their windows see source pixels only. Convolve3x3 and MedianFilter5x5
 * write as they go, so their windows include pixels already filtered.
 */
#include "RasterFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GBitmap.h"

namespace {
bool HasInner(int32_t width, int32_t height, int ring = 1)
{
    // At least one pixel must remain inside the ring: 3 by 3 for ring 1, 5 by 5 for ring 2.
    return width > 2 * ring && height > 2 * ring;
}
} // namespace

void Convolve3x3(uint8_t* r, int32_t width, int32_t height, const float k[9], float factor)
{
    if (!r || !HasInner(width, height))
        return;
    // The 64-bit stride makes the row offsets below 64-bit products as well.
    const int64_t S = RasterStride(width);
    for (int32_t y = 1; y < height - 1; ++y) {
        uint8_t* up = r + (y - 1) * S;
        uint8_t* row = r + y * S;
        uint8_t* dn = r + (y + 1) * S;
        for (int32_t x = 1; x < width - 1; ++x) {
            float s = 0.0f;
            s += k[0] * up[x - 1];
            s += k[1] * up[x];
            s += k[2] * up[x + 1];
            s += k[3] * row[x - 1];
            s += k[4] * row[x];
            s += k[5] * row[x + 1];
            s += k[6] * dn[x - 1];
            s += k[7] * dn[x];
            s += k[8] * dn[x + 1];
            // A negative sum is folded to its magnitude, not cut to 0. Adding 0.5 rounds to
            // nearest, so 99.6 becomes 100.
            const float v = std::fabs(s * factor);
            row[x] = v > 255.0f ? 255 : uint8_t(v + 0.5f);
        }
    }
}

void GaussianBlur3x3(uint8_t* raster, int32_t width, int32_t height)
{
    // The weights add up to 16, so the factor 1/16 keeps a flat area at its level.
    static const float k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    Convolve3x3(raster, width, height, k, 1.0f / 16.0f);
}

void BoxBlur3x3(uint8_t* raster, int32_t width, int32_t height)
{
    static const float k[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Convolve3x3(raster, width, height, k, 1.0f / 9.0f);
}

void Sharpen3x3(uint8_t* r, int32_t width, int32_t height)
{
    if (!r || !HasInner(width, height))
        return;
    const int64_t S = RasterStride(width);
    const int32_t iw = width - 2;
    std::vector<uint8_t> out(size_t(iw) * size_t(height - 2));
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* up = r + (y - 1) * S;
        const uint8_t* row = r + y * S;
        const uint8_t* dn = r + (y + 1) * S;
        for (int32_t x = 1; x < width - 1; ++x) {
            const int sum = up[x - 1] + up[x] + up[x + 1] + row[x - 1] + row[x + 1] + dn[x - 1] + dn[x] + dn[x + 1];
            // The weights add up to 15 - 8 = 7, so flat areas keep their value. A centre of 110
            // among neighbours of 100 gives (1650 - 800) / 7 = 121.4, stored as 121.
            const float v = float(15 * row[x] - sum) / 7.0f;
            const int t = int(v);
            out[size_t(y - 1) * iw + (x - 1)] = uint8_t(std::clamp(t, 0, 255));
        }
    }
    for (int32_t y = 1; y < height - 1; ++y)
        std::memcpy(r + y * S + 1, &out[size_t(y - 1) * iw], size_t(iw));
}

void EdgeEnhance3x3(uint8_t* r, int32_t width, int32_t height)
{
    if (!r || !HasInner(width, height))
        return;
    const int64_t S = RasterStride(width);
    const int32_t iw = width - 2;
    std::vector<int> s(size_t(iw) * size_t(height - 2));
    // Both starts lie outside the range of t, so the first pixel sets lo and hi.
    int lo = 256, hi = -256;
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* up = r + (y - 1) * S;
        const uint8_t* row = r + y * S;
        const uint8_t* dn = r + (y + 1) * S;
        for (int32_t x = 1; x < width - 1; ++x) {
            // The weights add up to 0: a flat area gives 0, and only differences from the
            // neighbours remain.
            double v = 12.0 * row[x] - 2.0 * (up[x] + dn[x] + row[x - 1] + row[x + 1]) -
                       (up[x - 1] + up[x + 1] + dn[x - 1] + dn[x + 1]);
            v = std::clamp(v, -255.0, 255.0);
            const int t = int(v + 0.5);
            s[size_t(y - 1) * iw + (x - 1)] = t;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    for (int32_t y = 1; y < height - 1; ++y)
        for (int32_t x = 1; x < width - 1; ++x) {
            // The second pass needs the final lo and hi to stretch the responses over 0 to 255.
            // With lo = -254 and hi = 255, t = 0 becomes 254 * 255 / 509 = 127. Equal lo and hi
            // would divide by zero, so t is then used directly.
            const int t = s[size_t(y - 1) * iw + (x - 1)];
            int v;
            if (hi != lo)
                v = (t - lo) * 255 / (hi - lo);
            else
                v = t < 256 ? t : 255;
            r[y * S + x] = uint8_t(std::clamp(v, 0, 255));
        }
}

void UnsharpBoost(uint8_t* r, int32_t width, int32_t height)
{
    if (!r || width < 1 || height < 1)
        return;
    static const float k[9] = {0, 0.2f, 0, 0.2f, 0.2f, 0.2f, 0, 0.2f, 0};
    const int64_t S = RasterStride(width);
    std::vector<uint8_t> blur(r, r + S * height);
    // The outer ring of the copy stays unblurred, as does a raster under 3 pixels in either
    // direction, so d is 0 there and nothing changes.
    Convolve3x3(blur.data(), width, height, k, 1.0f);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t& v = r[y * S + x];
            const int d = int(v) - blur[size_t(y * S + x)];
            // Only pixels at least 8 brighter than their blur are raised, by 640 / 128 = 5 times
            // the difference: 100 over a blur of 90 becomes 150.
            if (d >= 8)
                v = uint8_t(std::clamp(int(v) + ((d * 640) >> 7), 0, 255));
        }
}

void MedianFilter5x5(uint8_t* r, int32_t width, int32_t height)
{
    if (!r || !HasInner(width, height, 2))
        return;
    const int64_t S = RasterStride(width);
    uint8_t win[25];
    for (int32_t y = 2; y <= height - 3; ++y)
        for (int32_t x = 2; x <= width - 3; ++x) {
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    win[n++] = r[(y + dy) * S + x + dx];
            // Index 12 is the middle of 25 values; placing just that one is enough, without a full
            // sort.
            std::nth_element(win, win + 12, win + 25);
            r[y * S + x] = win[12];
        }
}
