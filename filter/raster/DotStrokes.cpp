/*
 * Turns dots, ellipses and dashes into strokes, stored in a GLine as pairs of points: the first
 * has strength 0 and the second carries the strength of the stroke. Rows of dots and scanned
 * ellipses are worked out in a mirrored frame, which is applied to the input and once more to each
 * stroke end, so that the second mirroring undoes the first. Dashes are converted directly,
 * without a frame. Separate helpers round view coordinates and draw a dot's box on a device.
 */
#include "DotStrokes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "HatchSweep.h"
#include "filter/platform/DrawContext.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeDevice.h"
#include "filter/platform/FilterAngles.h"

namespace dotstroke {

// Limits the value before the cast, because converting a double outside the range of uint32_t is
// undefined. The negated test also sends NaN to 0; 1234.9 gives 1234.
uint32_t Strength(double v)
{
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return uint32_t(v);
}

// The mirror axes run through the middle of the box, so mirrored points stay within it: for x from
// 10 to 30 the axis is 20, and 12 goes to 28.
Frame MirrorFrame(const GBox& box, bool flipX, bool flipY)
{
    Frame f;
    f.mx = (box.min.x + box.max.x) / 2;
    f.my = (box.min.y + box.max.y) / 2;
    f.flipX = flipX;
    f.flipY = flipY;
    return f;
}

// Corner 1 flips y, 2 flips both axes and 3 flips x; 0 and any other number flip nothing.
Frame CornerFrame(const GBox& box, uint32_t corner)
{
    return MirrorFrame(box, corner == 2 || corner == 3, corner == 1 || corner == 2);
}

// Copies the points by value in list order, so that a caller can mirror or sort them without
// changing the line.
std::vector<GPoint> PointsOf(const GLine& line)
{
    std::vector<GPoint> v;
    v.reserve(line.GetPointCount());
    for (auto pos = line.GetHeadPosition(); pos; pos = line.GetNextPosition(pos)) v.push_back(**pos);
    return v;
}

// Maps w linearly from least..greatest to offset..offset + scale: with 1..3, scale 800 and offset
// 200, w = 2 gives 600. A range of practically zero would make the division meaningless, so it
// yields full strength.
uint32_t Grade::Of(double w) const
{
    if (std::fabs(greatest - least) <= 1e-5) return kFullStrength;
    return Strength((w - least) * scale / (greatest - least) + offset);
}

namespace {

void Emit(GLine& out, const Frame& frame, double x0, double y0, double x1, double y1, uint32_t strength)
{
    GPoint a(x0, y0, 0, 0), b(x1, y1, 0, strength);
    frame.Apply(a);
    frame.Apply(b);
    out.AddPointValue(a);
    out.AddPointValue(b);
}

// The entries of idx[from, to) in list order, as a point list sorted by key.
void SortedRow(const std::vector<GPoint>& pts, std::vector<size_t>& idx, size_t from, size_t to, bool columns,
               bool ascending, SPointList& row)
{
    // Restores list order first, so that the points handed to the sort do not depend on how the
    // caller ordered its indices.
    std::sort(idx.begin() + long(from), idx.begin() + long(to));
    row.RemoveAll();
    row.Reserve(uint32_t(to - from));
    for (size_t i = from; i < to; ++i) row.AddTail(pts[idx[i]]);
    row.Sort(ascending ? 1 : 0, columns ? ComparePointY : ComparePointX);
}

} // namespace

// Takes the dots by value because they are mirrored in place. Dots with nearly the same y, or x
// for columns, form a row, and each dot becomes one stroke.
void RowStrokes(std::vector<GPoint> dots, const Frame& frame, bool columns, const Grade& grade, GLine& out)
{
    for (GPoint& p : dots) frame.Apply(p);
    // Taking the least remaining key and every key within 1e-5 of it, again and
    // again, takes consecutive runs of the keys in ascending order; equal keys
    // keep list order.
    std::vector<std::pair<double, size_t>> keyed;
    keyed.reserve(dots.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        const double k = columns ? dots[i].x : dots[i].y;
        // Non-finite keys must go: NaN breaks the ordering that std::sort needs, and infinity
        // minus itself is NaN, so the grouping loop below would never advance.
        if (std::isfinite(k)) keyed.emplace_back(k, i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<size_t> idx(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) idx[i] = keyed[i].second;
    out.ReservePoints(uint32_t(std::min<size_t>(2 * idx.size(), 0xFFFFFFFFu)));
    SPointList row;
    uint64_t number = 0;
    for (size_t i = 0; i < idx.size();) {
        // The tolerance is measured from the row's first key, not from neighbour to neighbour: 0,
        // 0.000008 and 0.000016 make a row of two and a row of one. All strokes of a row lie on
        // base.
        const double base = keyed[i].first;
        size_t j = i;
        while (j < idx.size() && std::fabs(keyed[j].first - base) <= 1e-5) ++j;
        ++number;
        // Odd rows run upwards and even rows back, and the stroke ends swap with them, so the path
        // goes to and fro.
        const bool ascending = (number & 1) != 0;
        SortedRow(dots, idx, i, j, columns, ascending, row);
        for (auto pos = row.GetHeadPosition(); pos; pos = row.GetNext(pos)) {
            const uint32_t s = grade.Of(pos->z);
            if (!columns) {
                const double h = pos->z / 2;
                if (ascending) Emit(out, frame, pos->x - h, base, pos->x + h, base, s);
                else Emit(out, frame, pos->x + h, base, pos->x - h, base, s);
            } else {
                // In columns the stroke length comes from the strength, with kFullStrength meaning
                // length 1, while the grade still depends on z.
                const double h = pos->strength / double(kFullStrength) / 2;
                if (ascending) Emit(out, frame, base, pos->y - h, base, pos->y + h, s);
                else Emit(out, frame, base, pos->y + h, base, pos->y - h, s);
            }
        }
        i = j;
    }
}

// Sweeps parallel lines over the ellipses and emits the chord that each line cuts. Sorted by their
// lower edge, ellipses enter the active list once a line has passed that edge and leave it at the
// upper one.
void ScanEllipses(std::vector<GPoint> pts, const Frame& frame, const ScanSettings& scan, GLine& out)
{
    if (!hatchsweep::LineCountUsable(scan.lo, scan.hi, scan.pitch)) return;
    for (GPoint& p : pts) frame.Apply(p);
    const bool cols = scan.columns;
    auto centre = [&](const GPoint& p) { return cols ? p.x : p.y; };
    // Half the extent across the scan lines.
    auto half = [&](const GPoint& p) { return (cols ? p.z : p.strength / scan.heightDivisor) / 2; };
    std::vector<size_t> order;
    order.reserve(pts.size());
    // An ellipse whose lower edge is NaN is left out, since it would break the ordering that the
    // sort requires.
    for (size_t i = 0; i < pts.size(); ++i)
        if (!std::isnan(centre(pts[i]) - half(pts[i]))) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return centre(pts[a]) - half(pts[a]) < centre(pts[b]) - half(pts[b]);
    });

    std::vector<size_t> active, row;
    SPointList list;
    size_t next = 0;
    uint64_t number = 0, k = 1;
    // The first line lies one pitch above lo and none lies on hi: 0, 10 and a pitch of 2.5 give
    // lines at 2.5, 5 and 7.5.
    for (double v = scan.lo + scan.pitch; v < scan.hi;) {
        // Lines only rise, so an ellipse that a line has passed never comes back.
        while (next < order.size() && centre(pts[order[next]]) - half(pts[order[next]]) < v)
            active.push_back(order[next++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](size_t i) { return !(v < centre(pts[i]) + half(pts[i])); }),
                     active.end());
        if (!active.empty()) {
            // Counts just the lines that meet an ellipse, so an empty line does not upset the
            // alternation.
            ++number;
            const bool ascending = !scan.alternate || (number & 1) != 0;
            row = active;
            SortedRow(pts, row, 0, row.size(), cols, ascending, list);
            for (auto pos = list.GetHeadPosition(); pos; pos = list.GetNext(pos)) {
                const double w = pos->z, h = pos->strength / scan.heightDivisor;
                if (!cols) {
                    const double dy = pos->y - v;
                    // Half the chord at distance dy from the centre: w = 8, h = 10 and dy = 3 give
                    // sqrt(25 - 9) * 8 / 10 = 3.2.
                    const double hw = std::sqrt((h / 2) * (h / 2) - dy * dy) * w / h;
                    if (ascending) Emit(out, frame, pos->x - hw, v, pos->x + hw, v, kFullStrength);
                    else Emit(out, frame, pos->x + hw, v, pos->x - hw, v, kFullStrength);
                } else {
                    const double dx = v - pos->x;
                    const double hv = std::sqrt((w / 2) * (w / 2) - dx * dx) * h / w;
                    if (ascending) Emit(out, frame, v, pos->y - hv, v, pos->y + hv, kFullStrength);
                    else Emit(out, frame, v, pos->y + hv, v, pos->y - hv, kFullStrength);
                }
            }
        }
        // Stepwise adds the pitch to the previous line, so rounding accumulates; otherwise each
        // line is computed afresh from lo.
        double nextV = scan.stepwise ? v + scan.pitch : scan.lo + double(++k) * scan.pitch;
        // A pitch too small to change v would repeat the same line forever.
        if (!(nextV > v)) break;
        v = nextV;
    }
}

// The strength holds half the dash length in thousandths and z its angle in radians: strength 2000
// at angle 0 around (10, 5) runs from (8, 5) to (12, 5).
void DashStrokes(const std::vector<GPoint>& dashes, GLine& out)
{
    out.ReservePoints(uint32_t(std::min<size_t>(2 * dashes.size(), 0xFFFFFFFFu)));
    for (const GPoint& p : dashes) {
        const double l = p.strength / 1000.0, t = p.z;
        out.AddPointValue(GPoint(p.x + l * std::cos(t + kPi), p.y + l * std::sin(t + kPi), 0, 0));
        out.AddPointValue(GPoint(p.x + l * std::cos(t), p.y + l * std::sin(t), 0, kFullStrength));
    }
}

// Adds a half before cutting the fraction, so 2.6 becomes 3.
int64_t ViewRound(double v)
{
    return int64_t(shapedev::Trunc(v + 0.5));
}

void DrawDotBox(drawfilter::platform::DrawContext* dc, uint32_t colour, int64_t left, int64_t right, int64_t bottom,
                int64_t top, int32_t w, int32_t h)
{
    // Boxes entirely outside the w by h view are skipped before any coordinate is narrowed to 32
    // bits.
    if (!dc || !(left < w && right >= 0 && bottom < h && top >= 0)) return;
    // Sums of two pinned values still fit the device range once pinned again.
    auto pin = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
    // A box of a single point is drawn as a pixel. Otherwise y is flipped and the right and lower
    // edges move out by one: h = 100 with bottom 10 and top 20 spans 80 to 91.
    if (left == right && bottom == top) dc->setPixel(pin(left), pin(h - bottom), colour);
    else dc->ellipse(pin(left), pin(h - top), pin(right + 1), pin(h - bottom + 1));
}

} // namespace dotstroke
