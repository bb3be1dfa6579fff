/*
 * Reduces an 8-bit grey raster to fewer tones. Halftone chooses by DotAlgorithm among error
 * diffusion, tiled threshold screens, an 8 by 8 block screen and a plain threshold; the tiled and
 * threshold modes work out their answers in tables first and then run the pixels through them.
 * DiffuseTwoLevel and ReduceLevels are independent stages on the same kind of raster. GrowRamp has
 * to follow a two-level ReduceLevels with the same transparent setting, because it spreads grey
 * rings from that stage's light value into its black.
 */
#include "GBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "HalftoneTables.h"

using namespace halftone;

namespace {
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Error diffusion in one direction; errors are clamped to a byte where they land.
// Shares come from a table per weight (e x weight / divisor, truncated toward zero),
// the landing clamp from a table over the sum.
template <int N>
void DiffuseWith(uint8_t* r, int32_t w, int32_t h, int64_t S, const Kernel& k, int t)
{
    int16_t share[N][511];
    int64_t off[N];
    int dx[N], dy[N];
    for (int i = 0; i < N; ++i) {
        dx[i] = k.taps[i].dx;
        dy[i] = k.taps[i].dy;
        off[i] = dy[i] * S + dx[i];
        for (int e = -255; e <= 255; ++e)
            share[i][e + 255] = int16_t(e * k.taps[i].weight / k.divisor);
    }
    // p plus a share runs from -255 to 510 as long as no weight exceeds the divisor. Shifted by
    // 512, that stays inside the 1024 entries.
    uint8_t clampTable[1024];
    for (int v = 0; v < 1024; ++v)
        clampTable[v] = Clamp255(v - 512);
    const uint8_t* landing = clampTable + 512;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = r + y * S;
        // The quick path below writes without bounds tests, so it relies on no tap reaching more
        // than three columns sideways or three rows down.
        const bool innerRows = y + 3 < h;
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
            uint8_t* at = row + x;
            if (innerRows && x >= 3 && x + 3 < w) {
                for (int i = 0; i < N; ++i) {
                    uint8_t& p = at[off[i]];
                    p = landing[p + share[i][e + 255]];
                }
                continue;
            }
            for (int i = 0; i < N; ++i) {
                const int64_t nx = x + dx[i], ny = y + dy[i];
                // A share that falls outside the raster is dropped, not given to other taps. ny
                // has no test against 0, so taps may not point upwards.
                if (nx < 0 || nx >= w || ny >= h)
                    continue;
                uint8_t& p = at[off[i]];
                p = landing[p + share[i][e + 255]];
            }
        }
    }
}

void Diffuse(uint8_t* r, int32_t w, int32_t h, int64_t S, const Kernel& k, int t)
{
    // The tap count is a template argument, so a kernel with another count needs its own case
    // here; without one the raster stays as it was.
    switch (k.count) {
    case 4: DiffuseWith<4>(r, w, h, S, k, t); break;
    case 7: DiffuseWith<7>(r, w, h, S, k, t); break;
    case 10: DiffuseWith<10>(r, w, h, S, k, t); break;
    case 12: DiffuseWith<12>(r, w, h, S, k, t); break;
    default: break;
    }
}

// An ordered or threshold mode as one table per position in its tile: the result of
// every value at that position. P is the tile size (a power of two).
template <int P>
void Ordered(uint8_t* r, int32_t w, int32_t h, int64_t S, uint8_t (*rule)(int x, int y, int v))
{
    std::vector<uint8_t> lut(static_cast<size_t>(P) * P * 256);
    for (int y = 0; y < P; ++y)
        for (int x = 0; x < P; ++x)
            for (int v = 0; v < 256; ++v)
                lut[(size_t(y) * P + x) * 256 + size_t(v)] = rule(x, y, v);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = r + y * S;
        const uint8_t* phase = lut.data() + size_t(y & (P - 1)) * P * 256;
        for (int32_t x = 0; x < w; ++x)
            row[x] = phase[size_t(x & (P - 1)) * 256 + row[x]];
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
            // Maps the block sum to 0..63. All 255 gives 16320 / 256 = 63 and L = 0, so nothing
            // turns black; a uniform 128 gives L = 31 and all 0 gives L = 63.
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
        Ordered<4>(r, w, h, S, [](int x, int y, int v) -> uint8_t {
            if (v == 255)
                return 255;
            // A cell turns white when its B4 entry is below the scaled value: v = 128 gives 2048 /
            // 255 = 8, so entries 0 to 7.
            return B4[y][x] < 16 * v / 255 ? 255 : 0;
        });
        break;
    case 7:
        Ordered<4>(r, w, h, S, [](int x, int y, int v) -> uint8_t { return v > T7[y][x] ? 255 : 0; });
        break;
    case 8:
        Ordered<8>(r, w, h, S, [](int x, int y, int v) -> uint8_t {
            // The m == 0 test keeps v below 4 black even where the B8 entry is 0. B8 is indexed by
            // x first, unlike B4 and T7; swapping that would mirror the pattern across its
            // diagonal.
            const int m = v / 4;
            return (m == 0 || m < B8[x][y]) ? 0 : 255;
        });
        break;
    case 9:
        Ordered<16>(r, w, h, S, [](int x, int y, int v) -> uint8_t { return v > T16[x][y] ? 255 : 0; });
        break;
    case 10:
        BlockScreen(r, w, h, S);
        break;
    case 11: {
        uint8_t lut[256];
        // Here v equal to t turns white, whereas the diffusion modes need v above t. A t of 0
        // turns the entire raster white.
        for (int v = 0; v < 256; ++v)
            lut[v] = v < t ? 0 : 255;
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = r + y * S;
            for (int32_t x = 0; x < w; ++x)
                row[x] = lut[row[x]];
        }
        break;
    }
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
            // An error of 100 sends 43 ahead, 18 behind, 31 below and 6 diagonally. Division
            // truncates, so 2 of the 100 are lost here.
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
        // row still holds the input, so pixels that came in as 255 stay white even if diffusion
        // had made them black. Their error has been passed on all the same.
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
    // Splits 0..255 into L equal bands. With L = 4, values 0 to 63 give 0, the next band 85, the
    // next 170, and 192 upwards 254 or 255.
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
    // p is the ring step in drawing units and n the number of rings: sweep_prec 500 and ascent
    // 1000 give p = 50 and n = 20.
    const int p = int(25400 / sweep_prec);
    if (p == 0 || !(ascent >= 1.0))
        return;
    const int n = int(std::min(ascent, 3000.0) / p);
    if (n < 1)
        return;
    const int64_t S = RasterStride(w);
    std::vector<int> value(static_cast<size_t>(n)), seed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Rings darken outwards, and a ring seeds from the one before it. For n = 4 the values are
        // 184, 138, 92 and 46, and the seeds are 254 or 255, 184, 138 and 92. Above 230 rings
        // integer division has to repeat values, which is the case that same handles below.
        value[size_t(i)] = 230 * (n - i) / (n + 1);
        seed[size_t(i)] = i == 0 ? (transparent == 1 ? 255 : 254) : value[size_t(i - 1)];
    }
    // Pixels change only from 0 to a ring value, and a pixel that has seeded has no 0
    // beside it any more. So each pass need only visit the pixels of its seed value
    // that have not seeded yet: those of the image (first pass of that value) and
    // those the previous pass wrote and did not visit. Within a pass whose ring value
    // equals its seed value, a pixel written ahead of the visit (to the right, or on
    // the next row) is visited in the same pass, as the row-order walk would.
    bool isSeed[256] = {};
    for (int sv : seed)
        isSeed[sv] = true;
    // The order matters to visit: entries 0 to 3 are pixels the row-order walk has passed, 4 is
    // the right neighbour and 5 to 7 lie in the next row.
    const int64_t nb[8] = {-S - 1, -S, -S + 1, -1, 1, S - 1, S, S + 1};
    std::vector<std::vector<int64_t>> image(256);
    // Staying off the border keeps idx + d inside the raster. Black pixels can become fewer but
    // not more, so a pixel without a black neighbour now can be left out for good.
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
    std::vector<int64_t> pending, written, cand, row, nextRow, thisRow;
    for (int i = 0; i < n; ++i) {
        const int s = seed[size_t(i)];
        const uint8_t val = uint8_t(value[size_t(i)]);
        const bool same = val == s;
        cand.swap(pending);
        if (i == 0 || s != seed[size_t(i - 1)]) {
            cand.insert(cand.end(), image[s].begin(), image[s].end());
            std::vector<int64_t>().swap(image[s]);
        }
        std::sort(cand.begin(), cand.end());
        written.clear();
        // Seeds pixel (x, y); returns whether it wrote its right neighbour for this pass.
        auto visit = [&](int64_t idx, int32_t y, int32_t x) {
            bool right = false;
            for (int k = 0; k < 8; ++k) {
                const int64_t q = idx + nb[k];
                if (raster[q] != 0)
                    continue;
                raster[q] = val;
                const int32_t qx = x + (k == 0 || k == 3 || k == 5 ? -1 : (k == 2 || k == 4 || k == 7 ? 1 : 0));
                const int32_t qy = y + (k < 3 ? -1 : (k > 4 ? 1 : 0));
                // A border pixel takes the ring value but is not recorded, since some of its own
                // neighbours would lie outside the raster.
                if (qx < 1 || qx > w - 2 || qy < 1 || qy > h - 2)
                    continue;
                // Unless val equals the seed value, a new pixel waits for the next pass. If it
                // does, the right neighbour is handled at once, the row below goes to nextRow and
                // pixels behind the walk wait.
                if (!same || k < 4)
                    written.push_back(q);
                else if (k == 4)
                    right = true;
                else
                    nextRow.push_back(q);
            }
            return right;
        };
        size_t ci = 0;
        thisRow.clear();
        nextRow.clear();
        int64_t y = cand.empty() ? 0 : cand[0] / S;
        while (ci < cand.size() || !thisRow.empty()) {
            if (thisRow.empty())
                y = cand[ci] / S;
            const int64_t rowEnd = (y + 1) * S;
            row.clear();
            size_t ti = 0;
            std::sort(thisRow.begin(), thisRow.end());
            // Merges carried-over pixels and candidates by index, so the row list runs from left
            // to right.
            while (ci < cand.size() && cand[ci] < rowEnd) {
                while (ti < thisRow.size() && thisRow[ti] < cand[ci])
                    row.push_back(thisRow[ti++]);
                row.push_back(cand[ci++]);
            }
            row.insert(row.end(), thisRow.begin() + ptrdiff_t(ti), thisRow.end());
            for (int64_t idx : row) {
                int32_t x = int32_t(idx - y * S);
                while (visit(idx, int32_t(y), x)) {
                    ++idx;
                    ++x;
                }
            }
            thisRow.swap(nextRow);
            nextRow.clear();
            ++y;
        }
        pending.swap(written);
    }
}
