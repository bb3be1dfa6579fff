/*
 * Draws the placed image into rasters by going backwards from target pixels to image pixels.
 * RasterCorners scales the four placed corners, Walk takes the target rows one at a time,
 * QuadScanline finds where a row crosses the sides, and the image position is interpolated between
 * the two crossings before a renderer's lambda stores the pixel. RenderGrey goes on to smooth or
 * sharpen and then runs ApplyChain, while the plain and colour renders stop after storing.
 * CopyColourPlanes reads the image directly, without the placement.
 */
#include "GBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ImageReader.h"
#include "RasterFilters.h"

namespace {
// Truncation toward zero that stays defined for any double.
int64_t TruncI(double v)
{
    // Converting NaN or a value beyond int64_t is undefined, so NaN becomes 0 and the rest is
    // clamped well inside the range.
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(v, -4.0e18, 4.0e18));
}
int64_t RoundI(double v) { return TruncI(v + 0.5); }

struct Corners {
    GPoint c[4];
};

Corners RasterCorners(GBitmap& b, double sx, double sy, bool rounded)
{
    GBox box;
    b.GetBoundRect(box);
    Corners k;
    for (int i = 0; i < 4; ++i) {
        double x = (b.adjust[i].x - box.min.x) * sx, y = (b.adjust[i].y - box.min.y) * sy;
        if (rounded) {
            x = double(RoundI(x));
            y = double(RoundI(y));
        }
        k.c[i] = GPoint(x, y, 0, 0);
    }
    return k;
}

// Walks the raster rows that cross the quadrilateral and calls put(column, row,
// image x, image y) for each covered pixel. plain selects the rounding rules of
// the plain and colour renders.
template <class Put>
void Walk(const GBitmap& b, const Corners& k, bool plain, int32_t width, int32_t height, int32_t x0, int32_t y0,
          Put put)
{
    GPoint hit[2], img[2];
    for (int32_t r = 0; r < height; ++r) {
        if (b.QuadScanline(double(r) + y0, hit, img, k.c) != 2)
            continue;
        const double lo = std::min(hit[0].x, hit[1].x), hi = std::max(hit[0].x, hit[1].x);
        // The range is half open and clipped to the target. With x0 = 0 and hits at 2.6 and 7.4,
        // plain covers columns 3 to 6 and the other mode 2 to 6.
        const int64_t from = std::max<int64_t>((plain ? RoundI(lo) : TruncI(lo)) - x0, 0);
        const int64_t to = std::min<int64_t>(RoundI(hi) - x0, width);
        // dx keeps its sign: hits come in side order, not left to right, and t has to run from hit
        // 0 to hit 1.
        const double dx = hit[1].x - hit[0].x;
        for (int64_t c = from; c < to; ++c) {
            // Two hits with equal x (a row through one corner) take the first image point.
            const double t = dx != 0.0 ? (double(c) + x0 - hit[0].x) / dx : 0.0;
            const double ix = img[0].x + t * (img[1].x - img[0].x);
            const double iy = img[0].y + t * (img[1].y - img[0].y);
            put(c, r, plain ? RoundI(ix) : TruncI(ix), plain ? RoundI(iy) : TruncI(iy));
        }
    }
}
} // namespace

uint8_t GBitmap::ReadGrey(int32_t x, int32_t y) const
{
    return ImageReader(*this).Grey(x, y);
}

void GBitmap::ReadColour(int32_t x, int32_t y, uint8_t& blue, uint8_t& green, uint8_t& red) const
{
    ImageReader img(*this);
    if (!img.Inside(x, y)) {
        blue = green = red = 255;
        return;
    }
    img.Colour(x, y, blue, green, red);
}

// Returns how many crossings were stored, at most two, with their image positions. Sides 0 to 3
// stand for image row 0, the last column, the last row and column 0.
int GBitmap::QuadScanline(double y, GPoint hits[2], GPoint imagePoints[2], const GPoint c[4]) const
{
    const double w = ImageWidth(), h = ImageHeight();
    int n = 0;
    for (int s = 0; s < 4; ++s) {
        if (s >= 2 && n >= 2)
            break;
        const GPoint& a = c[s];
        const GPoint& b = c[(s + 1) % 4];
        // A nearly level side is skipped because its height is the divisor below; the adjoining
        // sides supply its end points.
        if (std::fabs(a.y - b.y) < 1e-5 || y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
            continue;
        const GPoint hit(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y, 0, 0);
        // Distance along the side's dominant axis from the corner the image is measured from.
        const GPoint& from = (s >= 2) ? b : a;
        // Sides 2 and 3 run against the image axes, which is why their distance is taken from the
        // second corner.
        const bool alongX = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
        const double dist = alongX ? std::fabs(hit.x - from.x) : std::fabs(hit.y - from.y);
        const double ext = alongX ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
        const double extent = (s == 0 || s == 2) ? w : h;
        // Maps the side onto 0..extent - 1: halfway along a side with extent 101 gives 50 + 0.5,
        // cut to 50.
        const double u = double(TruncI(dist * (extent - 1) / ext + 0.5));
        GPoint ip;
        switch (s) {
        case 0: ip = GPoint(u, 0, 0, 0); break;
        case 1: ip = GPoint(w - 1, u, 0, 0); break;
        case 2: ip = GPoint(u, h - 1, 0, 0); break;
        default: ip = GPoint(0, u, 0, 0); break;
        }
        // A row through a corner meets two sides at the same point. Counting it twice would fill
        // both slots and give a row of no width, so the later hit replaces the first.
        if (n == 1 && PointsEqual(hit, hits[0])) {
            hits[0] = hit;
            imagePoints[0] = ip;
        } else if (n < 2) {
            hits[n] = hit;
            imagePoints[n] = ip;
            ++n;
        }
    }
    return n;
}

void GBitmap::RenderGrey(uint8_t* raw, uint8_t* raster, int32_t width, int32_t height, int32_t x0, int32_t y0,
                         double sx, double sy)
{
    // Walk writes just the covered pixels, so the caller fills raw and raster with background
    // first. raw holds the unfiltered picture; without it, smoothing and sharpening are skipped.
    if (!raster || width < 1 || height < 1)
        return;
    const int64_t S = RasterStride(width);
    if (HasImage()) {
        const Corners k = RasterCorners(*this, sx, sy, true);
        ImageReader img(*this);
        Walk(*this, k, false, width, height, x0, y0, [&](int64_t c, int64_t r, int64_t ix, int64_t iy) {
            const uint8_t v = img.Grey(ix, iy);
            raster[r * S + c] = v;
            if (raw)
                raw[r * S + c] = v;
        });
    }
    if (raw && bSmooth == 1)
        Smooth(raw, raster, width, height);
    else if (raw && bSharpen == 1) {
        std::memcpy(raster, raw, size_t(S * height));
        Sharpen3x3(raster, width, height);
    }
    // Runs over the entire raster, so the background goes through inversion and the tone curves as
    // well.
    ApplyChain(raster, width, height);
}

void GBitmap::RenderGreyPlain(uint8_t* raster, int32_t width, int32_t height, int32_t x0, int32_t y0, double sx,
                              double sy)
{
    if (!raster || width < 1 || height < 1 || !HasImage())
        return;
    const int64_t S = RasterStride(width);
    const Corners k = RasterCorners(*this, sx, sy, false);
    ImageReader img(*this);
    // ApplyChain is not run here, so the inversion has to be done on the spot.
    const bool inv = invert == 1;
    Walk(*this, k, true, width, height, x0, y0, [&](int64_t c, int64_t r, int64_t ix, int64_t iy) {
        const uint8_t v = img.Grey(ix, iy);
        raster[r * S + c] = inv ? uint8_t(255 - v) : v;
    });
}

void GBitmap::RenderColour(uint8_t* raster24, int32_t width, int32_t height, int32_t x0, int32_t y0, double sx,
                           double sy)
{
    if (!raster24 || width < 1 || height < 1 || !HasImage())
        return;
    const int64_t S = ((int64_t(width) * 24 + 31) / 32) * 4;
    const Corners k = RasterCorners(*this, sx, sy, false);
    ImageReader img(*this);
    Walk(*this, k, true, width, height, x0, y0, [&](int64_t c, int64_t r, int64_t ix, int64_t iy) {
        uint8_t* p = raster24 + r * S + 3 * c;
        if (img.Inside(ix, iy))
            img.Colour(ix, iy, p[0], p[1], p[2]);
        else
            p[0] = p[1] = p[2] = 255;
    });
}

void GBitmap::RenderColourPlanes(uint8_t* red, uint8_t* green, uint8_t* blue, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, double sx, double sy)
{
    if (!red || !green || !blue || width < 1 || height < 1 || !HasImage())
        return;
    const Corners k = RasterCorners(*this, sx, sy, false);
    ImageReader img(*this);
    // The planes are filled in walking order without gaps: pixels outside the figure take no
    // space, and an index into a plane does not tell the row or column.
    size_t n = 0;
    Walk(*this, k, true, width, height, x0, y0, [&](int64_t, int64_t, int64_t ix, int64_t iy) {
        uint8_t b = 255, g = 255, r = 255;
        if (img.Inside(ix, iy))
            img.Colour(ix, iy, b, g, r);
        red[n] = r;
        green[n] = g;
        blue[n] = b;
        ++n;
    });
}

void GBitmap::CopyColourPlanes(uint8_t* red, uint8_t* green, uint8_t* blue, int32_t xFrom, int32_t xTo, int32_t yFrom,
                               int32_t yTo) const
{
    if (!red || !green || !blue || !HasImage())
        return;
    ImageReader img(*this);
    // The ranges are half open and in image pixels. Clipping also narrows the stored rows: -2 to 3
    // stores three pixels per row if the image is that wide.
    const int32_t x1 = std::max(xFrom, 0), x2 = std::min(xTo, img.Width());
    const int32_t y1 = std::max(yFrom, 0), y2 = std::min(yTo, img.Height());
    if (x1 >= x2 || y1 >= y2)
        return;
    size_t n = 0;
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x, ++n)
            img.Colour(x, y, blue[n], green[n], red[n]);
}

void GBitmap::Smooth(const uint8_t* source, uint8_t* target, int32_t width, int32_t height)
{
    if (!source || !target || width < 1 || height < 1)
        return;
    std::memcpy(target, source, size_t(RasterStride(width) * height));
    GaussianBlur3x3(target, width, height);
}

void GBitmap::SharpenCopy(const uint8_t* source, uint8_t* target, int32_t width, int32_t height)
{
    if (!source || !target || width < 1 || height < 1)
        return;
    std::memcpy(target, source, size_t(RasterStride(width) * height));
    Sharpen3x3(target, width, height);
}

uint8_t GBitmap::ApplyLight(uint8_t v) const
{
    // A factor below 0 or not finite would leave 0..255.
    const double x = double(v) * fLight + 0.5;
    if (!(x >= 0.0))
        return 0;
    return uint8_t(std::min(x, 255.0));
}

uint8_t GBitmap::ApplyContrast(uint8_t v) const
{
    // The clamp keeps the divisor 255 - 2 * c at 1 or more. A c of 50 stretches 50..205 to 0..255;
    // a c of -50 squeezes 0..255 into 50..205.
    const int c = std::clamp(nContrast, -127, 127);
    int r;
    if (c < 0)
        r = ((2 * c + 255) * v) / 255 - c;
    else if (v < c)
        r = 0;
    else if (v > 255 - c)
        r = 255;
    else
        r = (v - c) * 255 / (255 - 2 * c);
    return uint8_t(std::clamp(r, 0, 255));
}

void GBitmap::ApplyChain(uint8_t* raster, int32_t width, int32_t height) const
{
    if (!raster || width < 1 || height < 1)
        return;
    // One table for the whole chain, built from the single-value stages.
    uint8_t gamma[256];
    for (int i = 0; i < 256; ++i) {
        // With fGamma = 2, an input of 64 becomes sqrt(64.5 / 256) * 256 - 0.5, cut to 127. A NaN
        // result falls back to the input value.
        const double e = std::pow((i + 0.5) / 256.0, 1.0 / fGamma) * 256.0 - 0.5;
        gamma[i] = e == e ? uint8_t(std::clamp(e, 0.0, 255.0)) : uint8_t(i);
    }
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i) {
        uint8_t v = uint8_t(i);
        // The order is part of the result: inversion first, then light, contrast and gamma, with a
        // later stage working on what the earlier one gave.
        if (invert == 1)
            v = InvertValue(v);
        if (bLightContrast == 1)
            v = ApplyContrast(ApplyLight(v));
        if (bGamma == 1)
            v = gamma[v];
        lut[i] = v;
    }
    const int64_t S = RasterStride(width);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = raster + y * S;
        for (int32_t x = 0; x < width; ++x)
            row[x] = lut[row[x]];
    }
}
