/*
 * Draws the bitmap into a device context, either as a zoomed preview or at a fixed 0.001 pixels
 * per model unit. Both paths clip the placed box to the view, render just the visible part into a
 * white raster, reduce its tones and leave the copy to DrawRaster. The preview renders no finer
 * than the configured dot density and lets the stretch enlarge the result; the fixed-scale path
 * has one raster pixel per device pixel. Box and view are measured upward, so y is flipped only
 * when the target position is worked out.
 */
#include "GBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"
#include "filter/platform/DibView.h"
#include "filter/platform/DrawContext.h"
#include "filter/platform/RasterDrawContext.h"

using namespace drawfilter::platform;

namespace {
// Cuts toward zero. NaN gives 0 and huge values are clamped to 4e18, inside the int64_t range,
// because casting an out-of-range double is undefined.
int64_t Trunc(double v)
{
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(v, -4.0e18, 4.0e18));
}

// The part of the box that the view shows, in device pixels.
struct Clip {
    // skip and skipY count the box pixels cut off before the view's low edges; cw and ch are the
    // size of what remains. Use them only when visible is true, since a failed clip can leave them
    // half filled.
    int64_t skip = 0, skipY = 0, cw = 0, ch = 0;
    bool visible = false;
};

// Clips one axis, with b and bsize the box and origin and view the window, all in device pixels.
// For a box at 10 of size 100 and a view of 50 from 30, skip is 20 and size 50; with a view of
// 200, size is the remaining 80.
bool ClipAxis(int64_t b, int64_t bsize, double origin, int32_t view, int64_t& skip, int64_t& size)
{
    if (double(b) <= origin) {
        if (double(b + bsize) < origin)
            return false;
        skip = Trunc(origin - double(b) + 0.5);
        size = double(bsize) <= view + (origin - double(b)) ? bsize - skip : view;
    } else {
        if (origin + view < double(b))
            return false;
        skip = 0;
        // A box starting inside the view loses only its far end: b = 50, bsize = 100, origin = 30
        // and view = 50 leave 30 pixels.
        size = std::min<int64_t>(bsize, Trunc(origin + view - double(b) + 0.5));
    }
    return size > 0;
}

Clip ClipBox(const GBox& box, double k, double ox, double oy, int32_t vw, int32_t vh)
{
    Clip c;
    const int64_t bw = Trunc(k * box.Width() + 0.5), bh = Trunc(k * box.Height() + 0.5);
    const int64_t bx = Trunc(box.min.x * k), by = Trunc(box.min.y * k);
    // The product is reached only after both axes pass, when each size is bounded by its view
    // extent, so it cannot overflow 64 bits.
    c.visible = ClipAxis(bx, bw, ox, vw, c.skip, c.cw) && ClipAxis(by, bh, oy, vh, c.skipY, c.ch) &&
                c.cw * c.ch <= DibImage::kMaxPixels;
    return c;
}

// Returns null for zero bytes as well as for a failed allocation, so callers need a single test.
std::unique_ptr<uint8_t[]> Filled(uint64_t n, uint8_t v)
{
    std::unique_ptr<uint8_t[]> p(n && n <= SIZE_MAX ? new (std::nothrow) uint8_t[size_t(n)] : nullptr);
    if (p)
        std::memset(p.get(), v, size_t(n));
    return p;
}

// Entries are blue, green, red and a zero byte, the order of a DIB colour table.
void GreyTable(uint8_t table[1024], bool vision)
{
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
        table[4 * i + 3] = 0;
    }
    if (vision) {   // the marker value shows pure red
        table[4 * 254] = 0;
        table[4 * 254 + 1] = 0;
        table[4 * 254 + 2] = 255;
    }
}
} // namespace

void GBitmap::DrawRaster(DrawContext* target, int32_t dstX, int32_t dstY, int32_t cw, int32_t ch, const uint8_t* bits,
                         int32_t rw, int32_t rh, uint16_t bitCount)
{
    uint8_t table[1024];
    DibView dib;
    dib.width = rw;
    dib.height = rh;
    dib.bitCount = bitCount;
    dib.bits = bits;
    if (bitCount == 8) {
        GreyTable(table, vision == 1);
        dib.table = table;
        dib.tableEntries = 256;
    } else if (bitCount == 1) {
        // For one-bit rasters a clear bit is black and a set bit white, matching PackToOneBit,
        // which sets bits for bright pixels.
        std::memset(table, 0, 8);
        std::memset(table + 4, 0xFF, 4);
        dib.table = table;
        dib.tableEntries = 2;
    }
    // Stretching goes to a memory image first, so that the copy can take white as its transparent
    // colour. The raster's white background therefore doesn't cover what is already drawn.
    RasterDrawContext memory(cw, ch);
    memory.stretchDib(0, 0, cw, ch, dib);
    target->transparentCopy(dstX, dstY, cw, ch, memory.image(), 0xFFFFFF);
}

void GBitmap::RenderPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                            int32_t viewHeight)
{
    if (!IsValid() || !dc || !HasImage() || scale <= 0)
        return;
    GBox box;
    GetBoundRect(box);
    const double k = scale / 1000.0;
    // Densities are dots per inch and 25400 model units make an inch, so 508 gives 0.02 raster
    // pixels per unit.
    const double rx = Specific_DPI == 1 ? interval_x / 25400.0 : sweep_prec / 25400.0;
    const double ry = Specific_DPI == 1 ? interval_y / 25400.0 : sweep_prec / 25400.0;
    // Taking the smaller value keeps the raster from being finer than the screen. A zero density
    // ends the drawing at the next test.
    const double sx = scale > 1.0 ? std::min(k, rx) : 0.001, sy = scale > 1.0 ? std::min(k, ry) : 0.001;
    if (!(sx > 0) || !(sy > 0))
        return;
    const Clip c = ClipBox(box, k, originX, originY, viewWidth, viewHeight);
    if (!c.visible)
        return;
    // Device pixels per raster pixel, at least 1. At scale 1000, k is 1 and a density of 508 gives
    // 50, so a visible width of 500 pixels needs a raster only 10 wide.
    const double fx = k / sx, fy = k / sy;
    const int64_t rw = Trunc(c.cw / fx + 0.5), rh = Trunc(c.ch / fy + 0.5);
    const int64_t x0 = Trunc(c.skip / fx + 0.5), y0 = Trunc(c.skipY / fy + 0.5);
    if (rw < 1 || rh < 1 || uint64_t(rw) * uint64_t(rh) > uint64_t(DibImage::kMaxPixels) || x0 > INT32_MAX ||
        y0 > INT32_MAX)
        return;
    const bool colour = bShowSrcColor == 1;
    const int64_t stride = colour ? ((rw * 24 + 31) / 32) * 4 : RasterStride(rw);
    const uint64_t bytes = uint64_t(stride) * uint64_t(rh);
    auto raster = Filled(bytes, 255);
    if (!raster)
        return;
    const int32_t W = int32_t(rw), H = int32_t(rh);
    if (colour) {
        RenderColour(raster.get(), W, H, int32_t(x0), int32_t(y0), sx, sy);
    } else {
        auto raw = Filled(bytes, 255);
        if (!raw)
            return;
        RenderGrey(raw.get(), raster.get(), W, H, int32_t(x0), int32_t(y0), sx, sy);
        if (lattice == 1) {
            // Halftone reads one buffer and writes another, so the rendered greys are copied into
            // raw, which RenderGrey no longer needs.
            std::memcpy(raw.get(), raster.get(), size_t(bytes));
            Halftone(raw.get(), raster.get(), W, H);
        } else if (gray_level < 256) {
            ReduceLevels(raster.get(), W, H);
        }
    }
    const double half = colour ? 0.5 : 0.0;
    const int64_t dx = Trunc(k * box.min.x + c.skip - originX + half);
    // Measures the visible part's top edge up from the view's bottom, then subtracts it from the
    // height: an edge 200 up in a view of 600 lands on row 400.
    const int64_t dy = viewHeight - Trunc(c.skipY + c.ch + k * box.min.y - originY + half);
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        return;
    DrawRaster(dc, int32_t(dx), int32_t(dy), int32_t(c.cw), int32_t(c.ch), raster.get(), W, H, colour ? 24 : 8);
}

void GBitmap::DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                          int32_t viewHeight)
{
    RenderPreview(scale, dc, originX, originY, viewWidth, viewHeight);
    GDomain* d = Domain();
    if (d && d->MultiHeadPreview()) {
        GDomain::LayerPosition lp = d->LayerById(LayerId());
        if (lp && *lp) {
            const double k = scale / 1000.0;
            const uint8_t way = (*lp)->LaserWay();
            // One more copy is drawn per set bit among the low four: a value of 5 draws copies 0
            // and 2. Raising the x origin moves a copy left, lowering the y origin moves it up.
            for (int i = 0; i < 4; ++i)
                if (way & (1 << i))
                    RenderPreview(scale, dc, originX + i * d->HeadSpacing() * k, originY - 1.1 * d->HeadOffset() * k,
                                  viewWidth, viewHeight);
        }
    }
    DrawShowText(scale, dc, originX, originY, viewWidth, viewHeight, 30, 0, nullptr, nullptr);
}

void GBitmap::Draw(double, DrawContext* referenceDc, DrawContext* targetDc, DrawContext* labelValue,
                   const GVector& origin, int32_t xFrom, int32_t xTo, int32_t yFrom, int32_t yTo, int32_t)
{
    if (!IsValid() || !targetDc)
        return;
    GBox box;
    GetBoundRect(box);
    const double vwd = (double(xTo) - xFrom) * 1000.0, vhd = (double(yTo) - yFrom) * 1000.0;
    // Rejects reversed extents and those too large for int32_t once multiplied by 1000.
    if (!(vwd >= 0 && vwd < 2147483647.0 && vhd >= 0 && vhd < 2147483647.0))
        return;
    const int32_t vw = int32_t(vwd), vh = int32_t(vhd);
    // The label size is a fifth of the box's shorter side, or 0 when that doesn't fit an int32_t.
    const double side = std::min(box.Width(), box.Height()) / 5;
    const int32_t labelSize = side >= 0 && side < 2147483647.0 ? int32_t(side) : 0;
    DrawImage(targetDc, box, vw, vh, origin);
    DrawShowText(1.0, targetDc, origin.x, origin.y, vw, vh, labelSize, 1, referenceDc, labelValue);
}

void GBitmap::DrawImage(DrawContext* targetDc, const GBox& box, int32_t vw, int32_t vh, const GVector& origin)
{
    if (!HasImage())
        return;
    const double k = 0.001;
    const Clip c = ClipBox(box, k, origin.x, origin.y, vw, vh);
    if (!c.visible)
        return;
    const int32_t W = int32_t(c.cw), H = int32_t(c.ch);
    const int64_t x0 = c.skip, y0 = c.skipY;
    if (x0 > INT32_MAX || y0 > INT32_MAX)
        return;
    const uint64_t bytes = uint64_t(RasterStride(W)) * uint64_t(H);
    auto raster = Filled(bytes, 255), raw = Filled(bytes, 255);
    if (!raster || !raw)
        return;
    RenderGrey(raw.get(), raster.get(), W, H, int32_t(x0), int32_t(y0), k, k);
    const uint8_t* bits = raster.get();
    uint16_t bitCount = 8;
    // Declared outside the branch because bits may point into it until DrawRaster returns.
    std::unique_ptr<uint8_t[]> packed;
    if (lattice == 1) {
        Halftone(raster.get(), raw.get(), W, H);
        // Must start zeroed, as PackToOneBit only sets bits. Rows are padded to four bytes: a
        // width of 33 takes 8.
        packed = Filled(uint64_t((int64_t(W) + 31) / 32 * 4) * uint64_t(H), 0);
        if (!packed)
            return;
        PackToOneBit(raw.get(), packed.get(), W, H);
        bits = packed.get();
        bitCount = 1;
    } else if (ascent > 0.0) {
        // ReduceLevels takes no level count, so the member is set to 2 for this call and must be
        // restored before anything else reads it. A positive ascent thus overrides the configured
        // grey levels.
        const uint32_t saved = gray_level;
        gray_level = 2;
        ReduceLevels(raster.get(), W, H);
        gray_level = saved;
    } else if (gray_level == 2) {
        DiffuseTwoLevel(raster.get(), W, H);
    } else if (gray_level < 256) {
        ReduceLevels(raster.get(), W, H);
    }
    const int64_t dx = Trunc(k * box.min.x + c.skip - origin.x + 0.5);
    const int64_t dy = vh - Trunc(c.skipY + c.ch + k * box.min.y - origin.y + 0.5);
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        return;
    DrawRaster(targetDc, int32_t(dx), int32_t(dy), W, H, bits, W, H, bitCount);
}
