/*
 * Turns an 8-bit raster into edge marks and two strength limits, and thins the points of a
 * polyline. Differences between neighbouring pixels give gx and gy, their length gives m, the
 * marks keep the peaks of m across the edge, and the limits come from a histogram of m at the
 * marked pixels. Each of these steps reads arrays filled by the one before, so the order must hold
 * and w and h must stay the same throughout. SimplifyPolyline stands apart and rests on the
 * distance and angle functions.
 */
#include "EdgeTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GBitmap.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

void ImageGradients(const uint8_t* p, int32_t w, int32_t h, int32_t* gx, int32_t* gy)
{
    const int64_t S = RasterStride(w);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t i = y * S + x;
            // At the raster's border the missing neighbour is replaced by the pixel itself, so the
            // difference there spans one pixel instead of two.
            gx[i] = int32_t(p[y * S + std::min(x + 1, w - 1)]) - p[y * S + std::max(x - 1, 0)];
            gy[i] = int32_t(p[std::min(y + 1, h - 1) * S + x]) - p[std::max(y - 1, 0) * S + x];
        }
}

void GradientStrength(const int32_t* gx, const int32_t* gy, int32_t w, int32_t h, int32_t* m)
{
    const int64_t S = RasterStride(w);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t i = y * S + x;
            // Squares are taken in double so that they cannot overflow 32 bits; 0.5 rounds to the
            // nearest integer, so gx = 3, gy = 4 gives 5.
            m[i] = int32_t(std::sqrt(double(gx[i]) * gx[i] + double(gy[i]) * gy[i]) + 0.5);
        }
}

void SuppressNonMaxima(uint8_t* marks, const int32_t* m, const int32_t* gx, const int32_t* gy, int32_t w, int32_t h)
{
    const int64_t S = RasterStride(w);
    auto M = [&](int32_t x, int32_t y) { return float(m[y * S + x]); };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t i = y * S + x;
            // Border pixels lack a full ring of neighbours. Leaving at strength 0 also keeps ax =
            // ay = 0 away from the division below.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || m[i] == 0) {
                marks[i] = 0;
                continue;
            }
            const int32_t ax = std::abs(gx[i]), ay = std::abs(gy[i]);
            const bool same = int64_t(gx[i]) * gy[i] >= 1;
            float v1, v2;
            if (ax < ay) {
                // The gradient line passes between two neighbours, so their strengths are blended:
                // gx = 1, gy = 4 gives r = 0.25, three quarters of the pixel above and one quarter
                // of the diagonal one.
                const float r = float(ax) / float(ay);
                v1 = M(x, y - 1) * (1 - r) + (same ? M(x - 1, y - 1) : M(x + 1, y - 1)) * r;
                v2 = M(x, y + 1) * (1 - r) + (same ? M(x + 1, y + 1) : M(x - 1, y + 1)) * r;
            } else {
                const float r = float(ay) / float(ax);
                v1 = M(x + 1, y) * (1 - r) + (same ? M(x + 1, y + 1) : M(x + 1, y - 1)) * r;
                v2 = M(x - 1, y) * (1 - r) + (same ? M(x - 1, y - 1) : M(x - 1, y + 1)) * r;
            }
            const float c = float(m[i]);
            // The small margin lets ties pass, so equal strengths side by side are both marked.
            marks[i] = (c > v1 - 0.0001f && c > v2 - 0.0001f) ? 128 : 0;
        }
}

void EdgeThresholds(const uint8_t* marks, const int32_t* m, int32_t w, int32_t h, int32_t& high, int32_t& low,
                    double highRatio, double lowRatio)
{
    const int64_t S = RasterStride(w);
    std::vector<int64_t> hist(1024, 0);
    int64_t N = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (marks[y * S + x] == 128) {
                ++hist[size_t(std::clamp(m[y * S + x], 0, 1023))];
                ++N;
            }
    int B = 1023;
    while (B >= 0 && hist[size_t(B)] == 0)
        --B;
    if (B < 1) {
        high = low = 0;
        return;
    }
    // T is the number of marked pixels to gather: 200 marks at a ratio of 0.8 give 160, and high
    // becomes the least strength at which bins 1 to k hold that many, or B at most.
    const double t = double(N) * highRatio + 0.5;
    const int64_t T = t > 0 ? int64_t(std::min(t, 9.0e18)) : 0;
    int k = 0;
    int64_t sum = 0;
    while (k < B && sum < T) {
        ++k;
        sum += hist[size_t(k)];
    }
    high = k;
    const double l = high * lowRatio + 0.5;
    low = (l == l) ? int32_t(std::clamp(l, -2147483648.0, 2147483647.0)) : 0;
}

double PointLineDistance(const GPoint& a, const GPoint& b, const GPoint* p)
{
    if (!p)
        return 0.0;
    if (PointsEqual(a, b))
        return std::hypot(p->x - a.x, p->y - a.y);
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dx * (p->y - a.y) - dy * (p->x - a.x)) / std::hypot(dx, dy);
}

double AngleAt(const GPoint& a, const GPoint& b, const GPoint& c)
{
    const double t1 = std::atan2(a.y - b.y, a.x - b.x), t2 = std::atan2(c.y - b.y, c.x - b.x);
    const double d = std::fabs(t2 - t1);
    // Folds the difference into 0 to pi: directions 350 degrees apart enclose 10.
    return d < kPi ? d : kTwoPi - d;
}

void SimplifyPolyline(GLine* line, double tol)
{
    if (!line)
        return;
    std::vector<GLine::PointPos> pos;
    for (GLine::PointPos p = line->GetHeadPosition(); p; p = line->GetNextPosition(p))
        pos.push_back(p);
    const size_t n = pos.size();
    std::vector<char> drop(n, 0);
    auto P = [&](size_t i) -> const GPoint& { return **pos[i]; };
    auto straight = [&](size_t q0, size_t k, size_t q2) {
        // The angle test rejects a point where the line doubles back, which may lie close to the
        // chord all the same.
        return PointLineDistance(P(q0), P(q2), &P(k)) < tol && AngleAt(P(q0), P(k), P(q2)) > kHalfPi;
    };
    auto removeBetween = [&](size_t a, size_t b) {
        for (size_t k = a + 1; k < b; ++k)
            drop[k] = 1;
    };
    size_t q0 = 0, q1 = 1, q2 = 2;
    while (q2 < n) {
        if (!straight(q0, q1, q2)) {
            q0 = q1;
            q1 = q2;
            ++q2;
            continue;
        }
        bool extended = false, ended = false;
        for (;;) {
            if (q2 == n - 1) {
                if (extended)
                    removeBetween(q0, q2);
                ended = true;
                break;
            }
            const size_t q3 = q2 + 1;
            bool ok = true;
            // Each point passed so far is measured again against the longer chord, so a slow curve
            // cannot drift beyond tol step by step.
            for (size_t k = q0 + 1; k < q3 && ok; ++k)
                ok = straight(q0, k, q3);
            if (!ok)
                break;
            q2 = q3;
            extended = true;
        }
        if (ended)
            break;
        removeBetween(q0, q2);
        q0 = q2;
        q1 = q0 + 1;
        q2 = q0 + 2;
    }
    // Points are removed only after the walk, because the indices and positions it uses refer to
    // the full list.
    for (size_t k = 0; k < n; ++k)
        if (drop[k])
            line->RemoveAt(pos[k]);
}
