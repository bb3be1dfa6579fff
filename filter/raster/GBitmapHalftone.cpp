#include "GBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <vector>

#include "HalftoneTables.h"

using namespace halftone;

namespace {
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Error diffusion in one direction; errors are clamped to a byte where they land.
void Diffuse(uint8_t* r, int32_t w, int32_t h, int64_t S, const Kernel& k, int t)
{
    int64_t off[16];
    for (int i = 0; i < k.count; ++i)
        off[i] = k.taps[i].dy * S + k.taps[i].dx;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = r + y * S;
        for (int32_t x = 0; x < w; ++x) {
            const int v = row[x];
            int e;
            if (v > t) {
                row[x] = 255;
                e = v - 255;
            } else {
                row[x] = 0;
                e = v;
            }
            if (e == 0)
                continue;
            const bool inner = x >= 3 && x + 3 < w && y + 3 < h;
            for (int i = 0; i < k.count; ++i) {
                if (!inner) {
                    const int64_t nx = x + k.taps[i].dx, ny = y + k.taps[i].dy;
                    if (nx < 0 || nx >= w || ny >= h)
                        continue;
                }
                uint8_t& p = row[x + off[i]];
                p = Clamp255(p + e * k.taps[i].weight / k.divisor);
            }
        }
    }
}

void BlockScreen(uint8_t* r, int32_t w, int32_t h, int64_t S)
{
    for (int32_t y0 = 0; y0 < h; y0 += 8)
        for (int32_t x0 = 0; x0 < w; x0 += 8) {
            int sum = 0;
            for (int rr = 0; rr < 8; ++rr)
                for (int c = 0; c < 8; ++c) {
                    const int32_t x = x0 + c, y = y0 + rr;
                    sum += (x < w && y < h) ? r[y * S + x] : 255;
                }
            const int L = 63 - sum / 256;
            const uint8_t(*table)[8] = ((x0 / 8 + y0 / 8) % 2 == 0) ? OA : OB;
            for (int rr = 0; rr < 8 && y0 + rr < h; ++rr)
                for (int c = 0; c < 8 && x0 + c < w; ++c) {
                    uint8_t& p = r[(y0 + rr) * S + x0 + c];
                    if (p == 255)
                        continue;
                    p = table[rr][c] < L ? 0 : 254;
                }
        }
}
} // namespace

void GBitmap::Halftone(const uint8_t* source, uint8_t* target, int32_t w, int32_t h) const
{
    if (!source || !target || w < 1 || h < 1)
        return;
    const int64_t S = RasterStride(w);
    if (source != target)
        std::memcpy(target, source, size_t(S * h));
    const int t = int(nThreshold & 0xFF);
    uint8_t* r = target;
    switch (DotAlgorithm) {
    case 0: case 2: case 3: case 4: case 5: case 6:
        Diffuse(r, w, h, S, DiffusionKernel(DotAlgorithm), t);
        break;
    case 1:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t& p = r[y * S + x];
                if (p == 255)
                    continue;
                const int q = 16 * p / 255;
                p = B4[y & 3][x & 3] < q ? 255 : 0;
            }
        break;
    case 7:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t& p = r[y * S + x];
                p = p > T7[y & 3][x & 3] ? 255 : 0;
            }
        break;
    case 8:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t& p = r[y * S + x];
                const int m = p / 4;
                p = (m == 0 || m < B8[x & 7][y & 7]) ? 0 : 255;
            }
        break;
    case 9:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t& p = r[y * S + x];
                p = p > T16[x & 15][y & 15] ? 255 : 0;
            }
        break;
    case 10:
        BlockScreen(r, w, h, S);
        break;
    case 11:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t& p = r[y * S + x];
                p = p < t ? 0 : 255;
            }
        break;
    default:
        break;
    }
}

void GBitmap::DiffuseTwoLevel(uint8_t* raster, int32_t w, int32_t h) const
{
    if (!raster || w < 1 || h < 1)
        return;
    const int64_t S = RasterStride(w);
    // Two rows of unclamped values: the errors reach only the next row.
    std::vector<int32_t> cur(raster, raster + w), next(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = raster + y * S;
        const bool last = y == h - 1;
        if (!last)
            std::copy(raster + (y + 1) * S, raster + (y + 1) * S + w, next.begin());
        const int dir = (!last && (y & 1)) ? -1 : 1;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t x = dir > 0 ? i : w - 1 - i;
            const int32_t v = cur[size_t(x)];
            const int32_t res = v > 127 ? 255 : 0;
            const int32_t e = v - res;
            cur[size_t(x)] = res;
            const int32_t ahead = x + dir, behind = x - dir;
            if (ahead >= 0 && ahead < w)
                cur[size_t(ahead)] += e * 7 / 16;
            if (!last) {
                if (behind >= 0 && behind < w)
                    next[size_t(behind)] += e * 3 / 16;
                next[size_t(x)] += e * 5 / 16;
                if (ahead >= 0 && ahead < w)
                    next[size_t(ahead)] += e * 1 / 16;
            }
        }
        for (int32_t x = 0; x < w; ++x)
            if (row[x] != 255)
                row[x] = uint8_t(cur[size_t(x)]);
        cur.swap(next);
    }
}

void GBitmap::ReduceLevels(uint8_t* raster, int32_t w, int32_t h) const
{
    if (!raster || h < 1 || w < 1)
        return;
    const uint32_t L = gray_level;
    uint8_t lut[256];
    for (uint32_t v = 0; v < 256; ++v) {
        const uint8_t q = uint8_t((uint64_t(v) * L) / 256);
        if (q == 0)
            lut[v] = 0;
        else if (q == L - 1)
            lut[v] = transparent == 1 ? 255 : 254;
        else
            lut[v] = uint8_t((255 / (L - 1)) * q);
    }
    const int64_t S = RasterStride(w);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = raster + y * S;
        for (int32_t x = 0; x < w; ++x)
            row[x] = lut[row[x]];
    }
}

void GBitmap::GrowRamp(uint8_t* raster, int32_t w, int32_t h) const
{
    if (!raster || w < 3 || h < 3 || sweep_prec == 0)
        return;
    const int p = int(25400 / sweep_prec);
    if (p == 0 || !(ascent >= 1.0))
        return;
    const int n = int(std::min(ascent, 3000.0) / p);
    if (n < 1)
        return;
    const int64_t S = RasterStride(w);
    std::vector<int> value(static_cast<size_t>(n)), seed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        value[size_t(i)] = 230 * (n - i) / (n + 1);
        seed[size_t(i)] = i == 0 ? (transparent == 1 ? 255 : 254) : value[size_t(i - 1)];
    }
    auto interior = [&](int64_t idx) {
        const int64_t y = idx / S, x = idx % S;
        return x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2;
    };
    const int64_t nb[8] = {-S - 1, -S, -S + 1, -1, 1, S - 1, S, S + 1};
    // Pixels change only from 0 to a ring value, and a pixel that has seeded has no 0
    // beside it any more. So each pass need only visit the pixels of its seed value
    // that have not seeded yet: those of the image (first pass of that value) and
    // those the previous pass wrote and did not visit.
    bool isSeed[256] = {};
    for (int s : seed)
        isSeed[s] = true;
    std::vector<std::vector<int64_t>> image(256);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            const int64_t idx = y * S + x;
            const uint8_t v = raster[idx];
            if (!v || !isSeed[v])
                continue;
            for (int64_t d : nb)
                if (raster[idx + d] == 0) {
                    image[v].push_back(idx);
                    break;
                }
        }
    std::vector<int64_t> pending, written;
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<int64_t>> later;
    for (int i = 0; i < n; ++i) {
        const int s = seed[size_t(i)];
        const uint8_t val = uint8_t(value[size_t(i)]);
        std::vector<int64_t> cand;
        cand.swap(pending);
        if (i == 0 || s != seed[size_t(i - 1)]) {
            cand.insert(cand.end(), image[s].begin(), image[s].end());
            std::vector<int64_t>().swap(image[s]);
        }
        std::sort(cand.begin(), cand.end());
        written.clear();
        size_t ci = 0;
        while (ci < cand.size() || !later.empty()) {
            int64_t idx;
            if (later.empty() || (ci < cand.size() && cand[ci] < later.top()))
                idx = cand[ci++];
            else {
                idx = later.top();
                later.pop();
            }
            for (int64_t d : nb) {
                const int64_t q = idx + d;
                if (raster[q] != 0)
                    continue;
                raster[q] = val;
                if (!interior(q))
                    continue;
                if (val == s && q > idx)
                    later.push(q);   // visited later in this same pass
                else
                    written.push_back(q);
            }
        }
        pending.swap(written);
    }
}
