/*
 * Traces the edges of a bitmap's image into open polylines and adds them to a group. TraceOutlines
 * renders the requested rectangle to a grey raster, derives gradients and their strength, thins
 * them, and hands the result to TraceEdges, which grows a line from each strong pixel through
 * repeated TraceStep calls. One byte raster is shared by these stages: it holds grey values first
 * and edge marks later, so the order of the calls is fixed. Points are first placed as if the
 * raster were the full bitmap, and the new lines are shifted to the rectangle's place at the end.
 */
#include "GBitmap.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "EdgeTrace.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/NumberCast.h"

namespace {
// The steps to the eight neighbours, indexed by direction: even entries are straight and odd ones
// diagonal. Adding 4 modulo 8 reverses a direction, so 1 is (1, 1) and 5 is (-1, -1).
const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Centre of a pixel of the full raster, laid out around the bitmap's centre.
GPoint PixelCentre(GBitmap& b, int32_t x, int32_t y)
{
    // With a box width of 1000 and interval_x 254 the pitch is 100, so column 0 lies at center.x -
    // 500 + 50, half a pitch inside the box.
    GBox box;
    b.GetBoundRect(box);
    const double px = 25400.0 / b.interval_x, py = 25400.0 / b.interval_y;
    return GPoint(b.center.x - box.Width() / 2 + px / 2 + x * px, b.center.y - box.Height() / 2 + py / 2 + y * py, 0,
                  kFullStrength);
}

// Gives null for a zero count, a byte size that would overflow size_t, or a failed allocation, so
// callers test one condition. The elements start uninitialised.
template <class T>
std::unique_ptr<T[]> Array(uint64_t n)
{
    return std::unique_ptr<T[]>(n && n <= SIZE_MAX / sizeof(T) ? new (std::nothrow) T[size_t(n)] : nullptr);
}
} // namespace

void GBitmap::TraceOutlines(GGroup* target, double highRatio, double lowRatio, uint32_t minSteps, double tolerance,
                            const int32_t rect[4])
{
    if (!target || !rect || !IsValid() || !HasImage() || interval_x == 0 || interval_y == 0)
        return;
    GBox box;
    GetBoundRect(box);
    const double fw = box.Width() * interval_x / 25400.0 + 0.5, fh = box.Height() * interval_y / 25400.0 + 0.5;
    // Written as a negated comparison so that a NaN size is turned away as well.
    if (!(fw < 2147483647.0 && fh < 2147483647.0))
        return;
    const int64_t W = ClampedCast<int64_t>(fw), H = ClampedCast<int64_t>(fh);
    // Widened before subtracting, since the difference of two int32 values can overflow int32.
    const int64_t w = int64_t(rect[2]) - rect[0], h = int64_t(rect[3]) - rect[1];
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX)
        return;   // an empty rectangle traces nothing
    const int64_t S = RasterStride(w);
    const uint64_t n = uint64_t(S) * uint64_t(h);
    if (n > kMaxRasterPixels)
        return;
    // The rectangle is given in pixels from the bitmap's centre. For a 100 by 80 raster, {-50,
    // -40, 50, 40} gives offsets 0 and 0, while {-20, -10, 30, 40} gives 30 and 0.
    const int64_t x0 = rect[0] + W / 2, y0 = H / 2 - rect[3];
    if (x0 < INT32_MIN || x0 > INT32_MAX || y0 < INT32_MIN || y0 > INT32_MAX)
        return;
    auto raster = Array<uint8_t>(n);
    auto gx = Array<int32_t>(n), gy = Array<int32_t>(n), m = Array<int32_t>(n);
    if (!raster || !gx || !gy || !m)
        return;
    std::memset(raster.get(), 254, size_t(n));
    RenderGreyPlain(raster.get(), int32_t(w), int32_t(h), int32_t(x0), int32_t(y0), interval_x / 25400.0,
                    interval_y / 25400.0);
    ImageGradients(raster.get(), int32_t(w), int32_t(h), gx.get(), gy.get());
    GradientStrength(gx.get(), gy.get(), int32_t(w), int32_t(h), m.get());
    SuppressNonMaxima(raster.get(), m.get(), gx.get(), gy.get(), int32_t(w), int32_t(h));
    gx.reset();
    gy.reset();
    // The count before tracing tells old members of the layer from new ones. The bucket is looked
    // up again afterwards because it may not exist until the first line is adopted.
    GGroup::MemberList* bucket = target->GetLayerBucket(LayerId());
    const uint32_t before = bucket ? bucket->GetCount() : 0;
    TraceEdges(target, raster.get(), m.get(), int32_t(w), int32_t(h), highRatio, lowRatio, minSteps, tolerance);
    // Only the lines added here move to the rectangle's place.
    bucket = target->GetLayerBucket(LayerId());
    if (!bucket || (x0 == 0 && y0 == 0))
        return;
    const double dx = x0 * (25400.0 / interval_x), dy = y0 * (25400.0 / interval_y);
    uint32_t added = bucket->GetCount() - before;
    // Walks back from the tail over the new members alone: with 3 before and 5 now, the last two
    // are moved.
    for (GGroup::MemberList::Position p = bucket->GetTailPosition(); p && added; p = bucket->GetPrev(p), --added)
        (*p)->Move(dx, dy, 0);
    target->InvalidateBox();
}

// A mark of 128 is an untaken candidate and 255 a pixel already on a line. A line starts only at
// strength high or more but goes on through pixels down to low, so faint stretches survive when
// joined to a strong one.
void GBitmap::TraceEdges(GGroup* target, uint8_t* marks, const int32_t* m, int32_t w, int32_t h, double highRatio,
                         double lowRatio, uint32_t minSteps, double tolerance)
{
    if (!target || !marks || !m || w < 1 || h < 1)
        return;
    int32_t high, low;
    EdgeThresholds(marks, m, w, h, high, low, highRatio, lowRatio);
    const int64_t S = RasterStride(w);
    const double px = 25400.0 / interval_x;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t i = y * S + x;
            if (marks[i] != 128 || m[i] < high)
                continue;
            // Marked before any step is taken, so the line cannot step back onto its own seed.
            marks[i] = 255;
            auto line = std::make_unique<GLine>();
            line->SetLayerId(LayerId());
            line->SetProcess(1);
            line->SetClosed(0);
            line->SetColor(Color());
            line->AddPointValue(PixelCentre(*this, x, y));
            uint32_t steps = 0;
            int32_t cx = x, cy = y, dir = 0;
            while (TraceStep(line.get(), marks, m, w, cy, cx, dir, steps, low, true)) {
            }
            if (!line->IsClosed()) {
                cx = x;
                cy = y;
                // The second half starts again at the seed, facing opposite to the first half's
                // initial direction 0, and shares its step count.
                dir = 4;
                while (TraceStep(line.get(), marks, m, w, cy, cx, dir, steps, low, false)) {
                }
            }
            // The seed is not counted: with minSteps 5 a line needs at least 6 steps. A shorter
            // one is discarded, though its pixels stay marked as taken.
            if (steps > minSteps) {
                // The tolerance is in pixels: 0.5 at interval_x 254 becomes 50 drawing units.
                SimplifyPolyline(line.get(), px * tolerance);
                // A line that simplification leaves without a segment is not kept.
                if (line->IsValid() && line->GetPointCount() >= 2)
                    target->Adopt(std::move(line));
            }
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (marks[y * S + x] < 255)
                marks[y * S + x] = 0;
}

bool GBitmap::TraceStep(GLine* line, uint8_t* marks, const int32_t* m, int32_t w, int32_t& y, int32_t& x,
                        int32_t& direction, uint32_t& steps, int32_t low, bool forward)
{
    const int64_t S = RasterStride(w);
    // Going straight on is tried first, then ever sharper turns, with turning back last. From
    // direction 7, an offset of 1 wraps to 0.
    static const int kOrder[8] = {0, 1, -1, 2, -2, 3, -3, 4};
    int taken = -1;
    for (int o : kOrder) {
        const int d = (direction + o + 8) & 7;
        const int64_t j = (y + kDy[d]) * S + x + kDx[d];
        if (marks[j] == 128 && m[j] >= low) {
            taken = d;
            break;
        }
    }
    if (taken < 0)
        return false;
    // A diagonal step clears the two pixels flanking it, so they cannot start a parallel line.
    // Direction 1 clears neighbours 0 and 2, unless they already belong to a line.
    if (taken & 1)
        for (int side : {(taken + 7) & 7, (taken + 1) & 7}) {
            uint8_t& q = marks[(y + kDy[side]) * S + x + kDx[side]];
            if (q != 255)
                q = 0;
        }
    ++steps;
    x += kDx[taken];
    y += kDy[taken];
    marks[y * S + x] = 255;
    const GPoint c = PixelCentre(*this, x, y);
    if (forward)
        line->AddPointValue(c);
    else
        line->AddHead(new GPoint(c));
    // Once there are more than three points, a new point closer to the line's other end than one
    // pitch in x plus one in y closes the loop: that end's point is repeated and tracing stops.
    if (line->GetPointCount() > 3) {
        const double near = 25400.0 / interval_x + 25400.0 / interval_y;
        const GPoint end = forward ? **line->GetHeadPosition() : **line->GetLastPoint();
        if (std::hypot(c.x - end.x, c.y - end.y) < near) {
            if (forward)
                line->AddPointValue(end);
            else
                line->AddHead(new GPoint(end));
            return false;
        }
    }
    direction = taken;
    return true;
}
