/*
 * Renders the placed image to a grey raster at the output resolution and turns that raster into a
 * scan-line path, a new bitmap object or a BMP file held in memory. BuildToneRaster is the shared
 * first step: it sizes the raster from the bounding box, fills it through RenderGrey and passes it
 * to ToneStage. Explode then hands the raster to ScanLines or OutputBitmap according to the mode,
 * and ExportBmp wraps it in file headers. The thumbnail and the size check start from the bounding
 * box and bypass the tone stage.
 */
#include "GBitmap.h"
#include "SweepCode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatBitmapRecord.h"

using namespace shaperec;

namespace {
using Rec = FlatBitmapRecord;
} // namespace

namespace {
constexpr double kPerMetre = 39.37007874015748;

struct Buffer {
    std::unique_ptr<uint8_t[]> p;
    explicit Buffer(uint64_t n) : p(n && n <= SIZE_MAX ? new (std::nothrow) uint8_t[size_t(n)] : nullptr) {}
};

// Raster size for a box extent at a resolution; 0 for none.
int64_t RasterSide(uint32_t dpi, double extent)
{
    // Extents are in units of 25400 to the inch. At 600 dpi an extent of 10160 gives 240 + 0.5,
    // truncated to 240.
    const double v = double(dpi) * extent / 25400.0 + 0.5;
    if (!(v >= 1.0) || v > 2147483647.0)
        return 0;
    return int64_t(v);
}


int32_t PerMetre(uint32_t dpi) { return int32_t(std::min(dpi * kPerMetre, 2147483647.0)); }

// Darker means stronger: 0 gives 9999, 128 gives 4979 and 255 gives 0.
uint32_t Strength(uint8_t v) { return uint32_t(9999.0 - double(v) * 9999.0 / 255.0); }
} // namespace

// Bits are set here but not cleared, so target must be zeroed beforehand, as OutputBitmap does.
// The leftmost pixel takes the highest bit: a value above 127 at x = 10 sets 0x20 in byte 1.
void PackToOneBit(const uint8_t* source, uint8_t* target, int32_t width, int32_t height)
{
    if (!source || !target || width < 1 || height < 1)
        return;
    const int64_t S = RasterStride(width), T = ((int64_t(width) + 31) / 32) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = source + y * S;
        uint8_t* t = target + y * T;
        for (int32_t x = 0; x < width; ++x)
            if (s[x] > 127)
                t[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

// ---------------------------------------------------------------- raster

void GBitmap::ToneStage(uint8_t* raster, int32_t W, int32_t H, int32_t stride)
{
    // The settings have a fixed precedence: lattice, then ascent, then the two-level case, then
    // plain reduction. With none of them in force, as at 256 levels, the raster keeps its tones.
    if (lattice == 1) {
        Buffer work(uint64_t(stride) * H);
        if (!work.p)
            return;
        std::memcpy(work.p.get(), raster, size_t(int64_t(stride) * H));
        Halftone(work.p.get(), raster, W, H);
    } else if (ascent > 0.0) {
        // GrowRamp needs plain black next to the light value it seeds from. Two levels give that:
        // values below 128 become 0 and the rest 254 or 255. ReduceLevels reads the member, so it
        // is changed for the call and put back afterwards.
        const uint32_t saved = gray_level;
        gray_level = 2;
        ReduceLevels(raster, W, H);
        GrowRamp(raster, W, H);
        gray_level = saved;
    } else if (gray_level == 2) {
        DiffuseTwoLevel(raster, W, H);
    } else if (gray_level < 256) {
        ReduceLevels(raster, W, H);
    }
}

// W, H and stride stay 0 unless a raster is returned; they are filled in once both buffers exist.
// The caller owns the result.
std::unique_ptr<uint8_t[]> GBitmap::BuildToneRaster(int32_t& W, int32_t& H, int32_t& stride)
{
    W = H = stride = 0;
    if (!HasImage())
        return nullptr;
    GBox box;
    GetBoundRect(box);
    const int64_t w = RasterSide(interval_x, box.Width()), h = RasterSide(interval_y, box.Height());
    const int64_t S = RasterStride(w);
    // A side of 0 means the box or the resolution gives no raster. This also stops a zero interval
    // here, and ScanLines divides by both intervals.
    if (w < 1 || h < 1 || uint64_t(S) * uint64_t(h) > kMaxRasterPixels)
        return nullptr;
    const uint64_t bytes = uint64_t(S) * uint64_t(h);
    std::unique_ptr<uint8_t[]> raster(new (std::nothrow) uint8_t[size_t(bytes)]);
    Buffer raw(bytes);
    if (!raster || !raw.p)
        return nullptr;
    W = int32_t(w);
    H = int32_t(h);
    stride = int32_t(S);
    // Both copies start as background, so smoothing never pulls black in from outside.
    std::memset(raster.get(), 254, size_t(bytes));
    std::memset(raw.p.get(), 254, size_t(bytes));
    RenderGrey(raw.p.get(), raster.get(), W, H, 0, 0, interval_x / 25400.0, interval_y / 25400.0);
    raw.p.reset();
    ToneStage(raster.get(), W, H, stride);
    return raster;
}

// ---------------------------------------------------------------- explode

void GBitmap::Explode(GGroup* target, Position after, ExplodeMode mask)
{
    if (!IsValid() || !target)
        return;
    if (!Answers(mask)) {
        target->Adopt(std::make_unique<GBitmap>(*this), after);
        return;
    }
    int32_t W, H, stride;
    const std::unique_ptr<uint8_t[]> raster = BuildToneRaster(W, H, stride);
    if (!raster)
        return;
    if (mask == ExplodeMode::Lines || mask == ExplodeMode::Machine)
        ScanLines(target, after, mask, raster.get(), W, H, stride);
    else if (mask == ExplodeMode::Exact || mask == ExplodeMode::Grey || mask == ExplodeMode::Flatten) {
        if (std::unique_ptr<GBitmap> made = OutputBitmap(raster.get(), W, H, stride, mask == ExplodeMode::Exact)) {
            GBitmap* out = made.get();
            GGraph::Position pos = target->Adopt(std::move(made), after);
            if (pos && mask != ExplodeMode::Exact)
                out->SetSelected(IsSelected());
        }
    }
}

// Builds one path for the entire raster. A point's strength belongs to the stretch that ends
// there, so a line opens with a point of strength 0 and then gets one point wherever the value
// changes.
void GBitmap::ScanLines(GGroup* target, Position after, ExplodeMode mask, const uint8_t* raster, int32_t W, int32_t H,
                        int32_t stride)
{
    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetProcess(Process());
    line->SetWorkMethod(sweep_dir);
    line->SetClosed(0);
    line->SetExplodeMaskValue(BitsOf(mask));
    line->SetLineTypeValue(2);

    GBox box;
    GetBoundRect(box);
    scanRaster = raster;
    scanWidth = W;
    scanHeight = H;
    scanStride = stride;
    scanOrigin = GPoint(center.x - box.Width() / 2, center.y - box.Height() / 2, 0, kFullStrength);
    // Drawing units per pixel, about 42.33 at 600 dpi. Explode comes here with a raster, which a
    // zero interval does not yield.
    const double px = 25400.0 / interval_x, py = 25400.0 / interval_y;
    uint32_t S[256];
    for (int v = 0; v < 256; ++v)
        S[v] = Strength(uint8_t(v));

    const bool rows = sweep_dir == kSweepRowsAlternating || sweep_dir == kSweepRows;
    const bool alternate = sweep_dir == kSweepRowsAlternating || sweep_dir == kSweepColumnsAlternating;
    const uint32_t sp = sweep_start_pos;
    // Lines in order: rows top down for starts 1 and 3, columns right to left for 3 and 4.
    const bool linesReversed = rows ? (sp == 1 || sp == 3) : (sp == 3 || sp == 4);
    // Direction of the first line: rows right to left for 3 and 4; columns top down for 1 and 3.
    bool backward = rows ? (sp == 3 || sp == 4) : (sp == 1 || sp == 3);
    const int32_t lines = rows ? H : W, length = rows ? W : H;
    auto pixel = [&](int32_t ln, int32_t i) -> uint8_t {
        return rows ? raster[int64_t(ln) * stride + i] : raster[int64_t(i) * stride + ln];
    };
    // edge is a boundary between pixels, from 0 to length, not a pixel index. That is why the
    // backward branch passes i + 1: both directions then meet the same boundaries.
    auto add = [&](int32_t ln, int32_t edge, uint32_t strength) {
        GPoint p = rows ? GPoint(scanOrigin.x + edge * px, scanOrigin.y + ln * py, 0, strength)
                        : GPoint(scanOrigin.x + ln * px, scanOrigin.y + edge * py, 0, strength);
        line->AddPointValue(p);
    };
    if (sweep_dir >= kSweepRowsAlternating && sweep_dir <= kSweepColumns) {
        for (int32_t k = 0; k < lines; ++k) {
            const int32_t ln = linesReversed ? lines - 1 - k : k;
            bool any = false;
            if (!backward) {
                // For the pixels 255 255 0 0 128 255 the points are edge 2 at strength 0, edge 4
                // at 9999 and edge 5 at 4979. The trailing 255 adds nothing. A 255 between darker
                // pixels is crossed at strength 0.
                int32_t i0 = 0;
                while (i0 < length && pixel(ln, i0) == 255)
                    ++i0;
                if (i0 < length) {
                    any = true;
                    add(ln, i0, 0);
                    uint8_t v = pixel(ln, i0);
                    for (int32_t i = i0 + 1; i < length; ++i) {
                        const uint8_t q = pixel(ln, i);
                        if (q != v) {
                            add(ln, i, S[v]);
                            v = q;
                        }
                    }
                    if (v < 255)
                        add(ln, length, S[v]);
                }
            } else {
                int32_t i0 = length - 1;
                while (i0 >= 0 && pixel(ln, i0) == 255)
                    --i0;
                if (i0 >= 0) {
                    any = true;
                    add(ln, i0 + 1, 0);
                    uint8_t v = pixel(ln, i0);
                    for (int32_t i = i0 - 1; i >= 0; --i) {
                        const uint8_t q = pixel(ln, i);
                        if (q != v) {
                            add(ln, i + 1, S[v]);
                            v = q;
                        }
                    }
                    if (v < 255)
                        add(ln, 0, S[v]);
                }
            }
            // A line without points does not turn the direction, so the lines that are drawn
            // alternate among themselves however many blank ones lie between.
            if (any && alternate)
                backward = !backward;
        }
    }
    target->Adopt(std::move(line), after);
}

// ---------------------------------------------------------------- bitmap outputs

std::unique_ptr<GBitmap> GBitmap::OutputBitmap(const uint8_t* raster, int32_t W, int32_t H, int32_t stride, bool oneBit)
{
    const uint64_t rasterBytes = uint64_t(stride) * uint64_t(H);
    const uint32_t offset = FlatBitmapPixelOffset(oneBit ? 2 : 256);
    const uint64_t size = offset + rasterBytes;
    if (size > UINT32_MAX)
        return nullptr;
    Buffer rec(size);
    if (!rec.p)
        return nullptr;
    uint8_t* r = rec.p.get();
    // The zeroing is needed by later steps: PackToOneBit sets bits without clearing any, and black
    // in the colour table is never written explicitly for one bit.
    std::memset(r, 0, size_t(size));
    FlatGraphRecord common;
    InitFlatGraphRecord(&common);
    common.type = GT_BITMAP;
    common.size = uint32_t(size);
    common.explodeMask = oneBit ? 0x160 : 0xF2;
    common.layer_id = LayerId();
    common.process = Process();
    common.movable = 1;
    common.closed = 0;
    common.color = 0;
    std::memcpy(r, &common, sizeof common);

    GBox box;
    GetBoundRect(box);
    // Any rotation is already drawn into the raster, so the new image sits upright on the bounding
    // box. The corner order matches QuadScanline, where the side from corner 0 to corner 1 is
    // image row 0.
    const double xs[4] = {box.min.x, box.max.x, box.max.x, box.min.x};
    const double ys[4] = {box.min.y, box.min.y, box.max.y, box.max.y};
    for (int i = 0; i < 4; ++i)
        PutPoint(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, GPoint(xs[i], ys[i], 0, 0));
    const GPoint c = box.Centre();
    PutF64(r, offsetof(Rec, center.x), c.x);
    PutF64(r, offsetof(Rec, center.y), c.y);
    PutF64(r, offsetof(Rec, center.z), c.z);
    PutU32(r, offsetof(Rec, imageSize), uint32_t(rasterBytes));
    PutU32(r, offsetof(Rec, pixel_offset), offset);
    PutU32(r, offsetof(Rec, gray_level), oneBit ? 2 : 256);
    PutU32(r, offsetof(Rec, sweep_dir), sweep_dir);
    PutU32(r, offsetof(Rec, sweep_start_pos), sweep_start_pos);
    PutU32(r, offsetof(Rec, sweep_prec), sweep_prec);
    PutU32(r, offsetof(Rec, interval_x), interval_x);
    PutU32(r, offsetof(Rec, interval_y), interval_y);
    PutF64(r, offsetof(Rec, ascent), ascent);
    if (!oneBit) {
        PutU32(r, offsetof(Rec, DotAlgorithm), DotAlgorithm);
        PutU32(r, offsetof(Rec, nThreshold), nThreshold);
        // At 1.0 both ApplyLight and the gamma table return a value unchanged. The raster already
        // went through ApplyChain, so its tones must not be shifted a second time.
        PutF64(r, offsetof(Rec, fLight), 1.0);
        PutF64(r, offsetof(Rec, fGamma), 1.0);
        PutF64(r, offsetof(Rec, fReserved), 1.0);
        PutU32(r, offsetof(Rec, Specific_DPI), Specific_DPI);
    }
    DibHeader h{};
    h.biSize = 40;
    h.biWidth = W;
    h.biHeight = H;
    h.biPlanes = 1;
    h.biBitCount = oneBit ? 1 : 8;
    h.biSizeImage = uint32_t(rasterBytes);
    h.biXPelsPerMeter = PerMetre(interval_x);
    h.biYPelsPerMeter = PerMetre(interval_y);
    h.biClrUsed = oneBit ? 2 : 0;
    std::memcpy(r + kHeaderOffset, &h, sizeof h);
    uint8_t* table = r + kTableOffset;
    if (oneBit) {
        std::memset(table + 4, 0xFF, 4);
        PackToOneBit(raster, r + offset, W, H);
    } else {
        for (int i = 0; i < 256; ++i)
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
        std::memcpy(r + offset, raster, size_t(rasterBytes));
    }
    return std::unique_ptr<GBitmap>(FromFlat(r, uint32_t(size)));
}

std::unique_ptr<uint8_t[]> GBitmap::ExportBmp(size_t& size)
{
    size = 0;
    int32_t W, H, stride;
    const std::unique_ptr<uint8_t[]> raster = BuildToneRaster(W, H, stride);
    if (!raster)
        return nullptr;
    // 1078 is 14 bytes of file header, 40 of DIB header and 256 palette entries of 4 bytes.
    const uint64_t rasterBytes = uint64_t(stride) * uint64_t(H), total = rasterBytes + 1078;
    if (total > UINT32_MAX)
        return nullptr;
    std::unique_ptr<uint8_t[]> bmp(new (std::nothrow) uint8_t[size_t(total)]);
    if (!bmp)
        return nullptr;
    uint8_t* out = bmp.get();
    std::memset(out, 0, size_t(total));
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, uint32_t(total));
    PutU32(out, 10, 1078);
    DibHeader h{};
    h.biSize = 40;
    h.biWidth = W;
    // A positive height means rows stored bottom-up. Raster row 0 lies at the lowest y of the box,
    // so the rows can be copied without turning them over.
    h.biHeight = H;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biSizeImage = uint32_t(rasterBytes);
    h.biXPelsPerMeter = PerMetre(interval_x);
    h.biYPelsPerMeter = PerMetre(interval_y);
    std::memcpy(out + 14, &h, sizeof h);
    for (int i = 0; i < 256; ++i)
        out[54 + 4 * i] = out[55 + 4 * i] = out[56 + 4 * i] = uint8_t(i);
    std::memcpy(out + 1078, raster.get(), size_t(rasterBytes));
    size = size_t(total);
    return bmp;
}

// Works as two calls. With a null raster it sets width and height and returns the bytes needed, or
// 0 if they exceed 32 bits; with a buffer it draws and returns 0. RenderGreyPlain writes just the
// covered pixels, so the caller fills the background first.
uint32_t GBitmap::RenderThumbnail(uint8_t* raster, int32_t& width, int32_t& height)
{
    GBox box;
    GetBoundRect(box);
    const double w = box.Width() / 508.0, h = box.Height() / 508.0;
    width = (w >= 0 && w < 2147483647.0) ? int32_t(w) : 0;
    height = (h >= 0 && h < 2147483647.0) ? int32_t(h) : 0;
    const uint64_t bytes = uint64_t(RasterStride(width)) * uint64_t(height);
    if (!raster)
        return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
    RenderGreyPlain(raster, width, height, 0, 0, 1.0 / 508.0, 1.0 / 508.0);
    return 0;
}

bool GBitmap::CheckRasterSize()
{
    GBox box;
    GetBoundRect(box);
    return RasterSide(interval_x, box.Width()) <= 8000 && RasterSide(interval_y, box.Height()) <= 6000;
}
