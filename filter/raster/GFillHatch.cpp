#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "FlatBitmapRecord.h"
#include "SweepCode.h"
#include "GBitmap.h"
#include "GFill.h"
#include "HatchSweep.h"
#include "ScanLineSweep.h"
#include "filter/core/GGroup.h"
#include "filter/core/SOwnedList.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "filter/platform/NumberCast.h"

using namespace shaperec;

namespace {
using Rec = FlatBitmapRecord;
// A one-bit hatch bitmap: two colours in the table.
constexpr uint32_t kPixelOffset = FlatBitmapPixelOffset(2);
} // namespace

void GFill::HandOut(GLine* line, GGroup* target, Position after, ExplodeMode mask)
{
    if (sweep_dir == kSweepRowsAlternating) line->Explode(target, after, mask);
    else AppendTo(target, after, new GLine(*line));
}

void GFill::Explode(GGroup* target, Position after, ExplodeMode mask)
{
    if (!IsValid()) return;
    if (!Answers(mask)) {
        if (target) AppendTo(target, after, new GFill(*this));
        return;
    }
    GBox box;
    GetBoundRect(box);
    if (mask == ExplodeMode::Generate) {
        if (!m_hatchBuilt) BuildHatch(nullptr, nullptr, mask);
    } else if (mask == ExplodeMode::Lines || mask == ExplodeMode::Machine) {
        if (!m_hatchBuilt) {
            BuildHatch(target, after, mask);
        } else if (!target) {
            return;
        } else if (ascent > 0) {
            GGroup temp;
            RasterRoute(&temp, nullptr, 0x10);
            GGraph::Position pos = temp.FirstMember();
            if (pos && *pos) (*pos)->Explode(target, after, mask);
        } else if (m_hatchGroup) {
            GGraph::Position pos = m_hatchGroup->FirstMember();
            if (pos && *pos) HandOut(static_cast<GLine*>(*pos), target, after, mask);
        }
    } else if (mask == ExplodeMode::Exact) {
        RasterRoute(target, after, 0);
    }
}

void GFill::BuildHatch(GGroup* target, Position after, ExplodeMode mask)
{
    std::unique_ptr<GLine> line = MakeHatchLine();
    if ((mask == ExplodeMode::Lines || mask == ExplodeMode::Machine) && target) HandOut(line.get(), target, after, mask);
    KeepHatch(std::move(line));
}

std::unique_ptr<GLine> GFill::MakeHatchLine() const
{
    GBox box = CachedBox();
    const GPoint c = box.Centre();
    const double d = 25400.0 / sweep_prec;

    SOwnedList<LineSeg> work;
    work.Reserve(m_edges.GetCount());
    auto flip = [&](GPoint& p) {
        if (start_corner == 1 || start_corner == 3) p.y = 2 * c.y - p.y;
        if (start_corner == 3 || start_corner == 4) p.x = 2 * c.x - p.x;
    };
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
        auto s = std::make_unique<LineSeg>(**pos);
        flip(s->start);
        flip(s->end);
        work.Adopt(std::move(s));
    }

    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetProcess(Process());
    line->SetColor(Color());
    line->SetDomain(Domain());
    line->SetWorkMethod(sweep_dir);
    line->SetLineTypeValue(2);
    line->SetClosed(0);
    line->SetExplodeMaskValue(0xF0);

    const bool columns = sweep_dir == kSweepColumnsAlternating || sweep_dir == kSweepColumns;
    const bool alternate = sweep_dir == kSweepRowsAlternating || sweep_dir == kSweepColumnsAlternating;
    uint64_t r = 0, n = 0;
    m_workSteps = 0;
    m_edgeTests = 0;
    const double lo = columns ? box.min.x : box.min.y, hi = columns ? box.max.x : box.max.y;
    const bool walks = sweep_dir >= kSweepRowsAlternating && sweep_dir <= kSweepColumns && hatchsweep::LineCountUsable(lo, hi, d);
    const double foreseen = walks ? ForeseenHatchPoints(work, lo, hi, d, columns) : 0;
    std::unique_ptr<ScanLineSweep> counted;
    uint64_t points = 0;
    if (walks && !(foreseen > double(hatchsweep::kMaxPoints))) {
        // The foresight leaves a few lines at each edge's ends uncertain: the walk's
        // own lines, counted, decide before the first is laid.
        counted = std::make_unique<ScanLineSweep>(work, columns);
        points = counted->PointsOfWalk(lo, hi, d, hatchsweep::kMaxPoints);
    }
    if (counted && points <= hatchsweep::kMaxPoints) {
        // Room for all the points at once: grown step by step, a line of millions of
        // points would be moved again and again.
        const uint32_t reserved = uint32_t(points);
        line->ReservePoints(reserved);
        // The crossings of one line, kept from line to line.
        std::vector<double> across, scratch;
        std::vector<size_t> runEnds;
        std::vector<GPoint> run;
        ScanLineSweep& sweep = *counted;
        // The walk ends when the position stops advancing or leaves the finite range.
        for (double v = lo + d; v < hi; ) {
            ++m_workSteps;
            across.clear();
            sweep.Collect(v, across);
            m_edgeTests = sweep.Tests();
            if (across.size() >= 2) {
                ++r;
                const bool ascending = !alternate || (r & 1) != 0;
                if (n + across.size() > hatchsweep::kMaxPoints) {
                    line->RemoveAllPoints();
                    break;
                }
                run.clear();
                auto lay = [&](GPoint p) {
                    flip(p);
                    p.strength = (n & 1) ? kFullStrength : 0;
                    run.push_back(p);
                    ++n;
                };
                // Crossings not a number or zero: the list sort's own steps decide their order.
                if (!hatchsweep::OrderByValue(across, ascending, scratch, runEnds)) hatchsweep::OrderAsList(across, ascending, scratch);
                for (double c : across) lay(columns ? GPoint(v, c, 0, 0) : GPoint(c, v, 0, 0));
                line->AddPointValues(run.data(), uint32_t(run.size()));
            }
            const double next = v + d;
            if (!(next > v)) break;
            v = next;
        }
        // Past a million points the block is mapped on its own and its spare room was
        // never touched, so it holds no resident memory; giving it back would move
        // the points (a copy of them all under the sanitizers).
        if (std::max<uint64_t>(n, reserved) < (1u << 20)) line->CompactPoints();
    }
    return line;
}

void GFill::KeepHatch(std::unique_ptr<GLine> line) const
{
    m_hatchGroup = std::make_unique<GGroup>();
    m_hatchGroup->SetDomain(Domain());
    m_hatchGroup->Adopt(std::move(line));
    m_hatchBuilt = 1;
}

bool GFill::HatchExceedsLimit(const SList<LineSeg*>& edges, double lo, double hi, double d, bool columns)
{
    return ForeseenHatchPoints(edges, lo, hi, d, columns) > double(hatchsweep::kMaxPoints);
}

double GFill::ForeseenHatchPoints(const SList<LineSeg*>& edges, double lo, double hi, double d, bool columns)
{
    // Line j lies at lo + j d (j = 1, 2, ... below hi) and crosses an edge whose
    // lesser end a and greater end b hold a < v <= b: lines j in ((a - lo) / d, (b - lo) / d].
    const double last = std::ceil((hi - lo) / d) - 1;
    if (!(last >= 1 && last <= double(hatchsweep::kMaxPoints))) return 0;
    // The walk adds d up to last times: its lines drift from lo + j d by up to about
    // last times the rounding unit of the largest position.
    const double drift = last * 4.5e-16 * std::max(std::fabs(lo), std::fabs(hi)) / d;
    const double margin = 2 + 2 * drift;
    std::vector<std::pair<double, int>> events;   // +1 where an edge starts crossing, -1 past its end
    events.reserve(2 * size_t(edges.GetCount()));
    // The sweep tests an edge on each line it crosses, lines of one crossing too.
    double tests = 0;
    for (auto pos = edges.GetHeadPosition(); pos; pos = edges.GetNext(pos)) {
        const LineSeg& e = **pos;
        const double a0 = columns ? e.start.x : e.start.y, a1 = columns ? e.end.x : e.end.y;
        if (std::isnan(a0) || std::isnan(a1)) continue;
        const double b = std::clamp((std::max(a0, a1) - lo) / d, -1.0, last + 1);
        const double a = std::clamp((std::min(a0, a1) - lo) / d, -1.0, last + 1);
        tests += std::max(std::min(std::floor(b), last) - std::max(std::floor(a), 0.0) - margin, 0.0);
        if (a0 == a1) continue;
        events.emplace_back(a, 1);
        events.emplace_back(b, -1);
    }
    if (tests > double(hatchsweep::kMaxEdgeTests)) return std::numeric_limits<double>::infinity();
    std::sort(events.begin(), events.end());
    double points = 0;
    int64_t crossing = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        crossing += events[i].second;
        // Lines j in (events[i], events[i + 1]] each cross the same number of edges,
        // and a line of two crossings or more lays every one.
        if (crossing < 2) continue;
        const double from = std::max(events[i].first, 0.0), to = std::min(events[i + 1].first, last);
        const double lines = std::floor(to) - std::floor(from) - margin;
        if (lines > 0) points += double(crossing) * lines;
    }
    return points;
}

namespace {
// Sets bits from..to - 1 of a row of one-bit pixels (most significant bit first), whole bytes at a time.
void SetBitRun(uint8_t* row, uint64_t from, uint64_t to)
{
    for (; from < to && (from % 8) != 0; ++from) row[from / 8] |= uint8_t(0x80u >> (from % 8));
    if (from < to && to - from >= 8) {
        const uint64_t whole = (to - from) / 8;
        std::memset(row + from / 8, 0xFF, size_t(whole));
        from += whole * 8;
    }
    for (; from < to; ++from) row[from / 8] |= uint8_t(0x80u >> (from % 8));
}
} // namespace

void GFill::RasterRoute(GGroup* target, Position after, uint32_t flagsWord)
{
    if (!target) return;
    const GBox box = CachedBox();
    const double d = 25400.0 / sweep_prec;
    if (!hatchsweep::PitchUsable(d)) return;
    const double px = d > 100 ? 100 : d;
    const double fw = std::trunc((box.max.x - box.min.x) / px + 0.5);
    const double fh = std::trunc((box.max.y - box.min.y) / d + 0.5);
    // Sizes in 64 bits, bounded by the bitmaps' raster limit and the record's size field;
    // each side is checked on its own first (a zero side lets any product through).
    constexpr double kMaxSide = 2147483647.0;
    if (!(fw >= 0 && fh >= 0 && fw <= kMaxSide && fh <= kMaxSide) || fw * fh > double(GBitmap::kMaxRasterPixels)) return;
    if (!hatchsweep::LineCountUsable(box.min.y, box.max.y, d)) return;
    // The rows' crossings are the hatch's: beyond its limit the image is not made either.
    if (HatchExceedsLimit(m_edges, box.min.y, box.max.y, d, false)) return;
    const uint64_t w = uint64_t(fw), h = uint64_t(fh);
    const uint64_t rowBytes = ((w + 31) / 32) * 4;
    const uint64_t imageBytes = rowBytes * h;
    const uint64_t recSize = kPixelOffset + imageBytes;
    if (recSize > 0xFFFFFFFFull || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return;

    std::vector<uint8_t> rec(size_t(recSize), 0);
    uint8_t* b = rec.data();
    std::memcpy(b, "FLAT", 4);
    PutU32(b, offsetof(FlatGraphRecord, type), GT_BITMAP);
    PutU32(b, offsetof(FlatGraphRecord, size), uint32_t(recSize));
    PutU32(b, offsetof(FlatGraphRecord, layer_id), LayerId());
    PutU32(b, offsetof(FlatGraphRecord, explodeMask), flagsWord);
    PutU32(b, offsetof(FlatGraphRecord, process), Process());
    PutU32(b, offsetof(FlatGraphRecord, movable), 1);
    const GPoint corners[4] = {GPoint(box.min.x, box.min.y, 0, 0), GPoint(box.max.x, box.min.y, 0, 0),
                               GPoint(box.max.x, box.max.y, 0, 0), GPoint(box.min.x, box.max.y, 0, 0)};
    for (int i = 0; i < 4; ++i) PutPoint(b, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, corners[i]);
    const GPoint c = box.Centre();
    PutPoint(b, offsetof(Rec, center), GPoint(c.x, c.y, 0, 0));
    PutU32(b, offsetof(Rec, imageSize), uint32_t(imageBytes));
    PutU32(b, offsetof(Rec, pixel_offset), kPixelOffset);
    PutU32(b, offsetof(Rec, gray_level), 2);
    PutU32(b, offsetof(Rec, sweep_dir), sweep_dir);
    PutU32(b, offsetof(Rec, sweep_start_pos), 1);
    const double precClamped = std::fmin(std::fmax(sweep_prec, 0.0), 2147483647.0);
    const uint32_t prec = uint32_t(int32_t(precClamped));
    PutU32(b, offsetof(Rec, sweep_prec), prec);
    PutU32(b, offsetof(Rec, interval_x), prec);
    PutU32(b, offsetof(Rec, interval_y), prec);
    PutF64(b, offsetof(Rec, ascent), ascent);
    DibHeader dib{};
    dib.biSize = sizeof dib;
    dib.biWidth = int32_t(w);
    dib.biHeight = int32_t(h);
    dib.biPlanes = 1;
    dib.biBitCount = 1;
    dib.biSizeImage = uint32_t(imageBytes);
    dib.biXPelsPerMeter = int32_t(std::fmin(1000000.0 / px, 2147483647.0));
    dib.biYPelsPerMeter = int32_t(std::fmin(1000000.0 / d, 2147483647.0));
    dib.biClrUsed = 2;
    std::memcpy(b + offsetof(Rec, header), &dib, sizeof dib);
    uint8_t* table = b + sizeof(Rec);   // white, then black
    table[0] = table[1] = table[2] = 255;
    uint8_t* pixels = b + kPixelOffset;

    ScanLineSweep sweep(m_edges, false);
    // A row's crossings as their x, sorted in the order the hatch's lines take.
    std::vector<double> across, scratch;
    std::vector<size_t> runEnds;
    uint64_t k = 0;
    for (double y = box.min.y + d; y < box.max.y; ) {
        across.clear();
        sweep.Collect(y, across);
        if (across.size() >= 2) {
            if (!hatchsweep::OrderByValue(across, true, scratch, runEnds)) hatchsweep::OrderAsList(across, true, scratch);
            const double* prev = nullptr;
            for (size_t i = 0; i < across.size(); ++i, ++k) {
                const double* pos = &across[i];
                if ((k & 1) && prev && w > 0 && h > 0) {
                    double row = std::trunc((y - box.min.y) / d);
                    if (row > double(h - 1)) row = double(h - 1);
                    // An open outline can put a crossing left of the box.
                    double first = std::trunc((*prev - box.min.x) / px);
                    if (!(first > 0)) first = 0;
                    double last = std::trunc((*pos - box.min.x) / px);
                    if (last > double(w - 1)) last = double(w - 1);
                    const uint64_t ry = ClampedCast<uint64_t>(row);
                    if (ry != 0 && ry != h - 1 && row >= 0) {
                        // Columns first..last - 1, the frame columns 0 and w - 1 left clear.
                        const uint64_t from = std::max<uint64_t>(ClampedCast<uint64_t>(first), 1);
                        const uint64_t to = std::min<uint64_t>(ClampedCast<uint64_t>(last), w - 1);
                        SetBitRun(pixels + ry * rowBytes, from, to);
                    }
                }
                prev = pos;
            }
        }
        const double next = y + d;
        if (!(next > y)) break;
        y = next;
    }

    if (GBitmap* bmp = GBitmap::FromFlat(b, uint32_t(recSize))) AppendTo(target, after, bmp);
}

int GFill::HitTest(const GPoint& pt, double&, uint32_t& flags, GPoint*) const
{
    if (!IsValid()) return 0;
    if ((flags & 1) == 0) {
        flags = 0;
        return 0;
    }
    SPointList hits;
    hatchsweep::Collect(m_edges, pt.y, false, hits);
    int inside = 0;
    if (hits.GetCount() >= 2) {
        hatchsweep::Order(hits, false, true);
        const GPoint* prev = nullptr;
        uint32_t k = 0;
        for (auto pos = hits.GetHeadPosition(); pos && !inside; pos = hits.GetNext(pos), ++k) {
            if ((k & 1) && prev->x < pt.x && pos->x > pt.x) inside = 1;
            prev = pos;
        }
    }
    flags = inside ? 1 : 0;
    return inside;
}

void GFill::DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                        int32_t viewHeight)
{
    if (!IsValid()) return;
    GBox b;
    GetBoundRect(b);
    const double s = scale / 1000.0;
    if (s * b.max.x < originX || s * b.min.x > originX + viewWidth) return;
    if (s * b.max.y < originY || s * b.min.y > originY + viewHeight) return;
    if (!m_hatchBuilt) Explode(nullptr, nullptr, ExplodeMode::Generate);
    if (m_hatchGroup) m_hatchGroup->DrawPreview(scale, dc, originX, originY, viewWidth, viewHeight);
    DrawShowText(scale, dc, originX, originY, viewWidth, viewHeight, 30, 0, nullptr, nullptr);
}

void GFill::Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                 int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t)
{
    if (!m_hatchBuilt) Explode(nullptr, nullptr, ExplodeMode::Generate);
    if (!m_hatchGroup) return;
    m_hatchGroup->Draw(scale, mapDc, dc, memDc, origin, pass1, pass2, pass3, pass4, 0);
    GBox b;
    GetBoundRect(b);
    const double side = std::fmin(b.Width(), b.Height()) / 5;
    const int32_t labelSize = side >= 0 && side < 2147483647.0 ? int32_t(side) : 0;
    DrawShowText(1.0, dc, origin.x, origin.y, 0, 0, labelSize, 1, mapDc, memDc);
}
