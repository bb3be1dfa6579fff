#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/LineSeg.h"
#include "filter/shapes/GLine.h"

using namespace rastertest;

namespace {
constexpr double kPx = 254.0;   // one pixel at 100 dpi

// An 8-bit grey image whose explode raster at 100 dpi is the image without its last
// column and row: the render maps raster column c to image column c exactly then.
std::unique_ptr<GBitmap> RasterLike(const std::vector<std::vector<uint8_t>>& rows)
{
    const int H = int(rows.size()), W = int(rows[0].size());
    BmpLayout s;
    s.bits = 8;
    s.width = W + 1;
    s.height = H + 1;
    s.pixel = [&](int x, int y) -> uint32_t { return y < H && x < W ? rows[size_t(y)][size_t(x)] : 255; };
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(s), 0, 0, W * kPx, H * kPx));
    b->interval_x = b->interval_y = 100;
    return b;
}

struct Pt {
    double x, y;
    uint32_t s;
};

std::vector<Pt> Points(GGroup& g)
{
    std::vector<Pt> out;
    GGraph::Position p = g.FirstMember();
    GLine* l = p ? dynamic_cast<GLine*>(*p) : nullptr;
    if (!l)
        return out;
    for (GLine::PointPos q = l->GetHeadPosition(); q; q = l->GetNextPosition(q))
        out.push_back({(*q)->x, (*q)->y, (*q)->strength});
    return out;
}

void ExpectPoints(const std::vector<Pt>& got, const std::vector<Pt>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
        EXPECT_EQ(got[i].s, want[i].s) << i;
    }
}

GBitmap* OnlyBitmap(GGroup& g)
{
    GGraph::Position p = g.FirstMember();
    return p ? dynamic_cast<GBitmap*>(*p) : nullptr;
}
} // namespace

TEST(BitmapScanLines, RowKnownAnswersBothWays)
{
    auto b = RasterLike({{0, 0, 255, 255, 0}});
    GGroup g;
    b->Explode(&g, nullptr, ExplodeMode::Lines);
    ExpectPoints(Points(g), {{0, 0, 0}, {2 * kPx, 0, 9999}, {4 * kPx, 0, 0}, {5 * kPx, 0, 9999}});
    GLine* line = dynamic_cast<GLine*>(*g.FirstMember());
    EXPECT_EQ(line->GetWorkMethod(), 1u);
    EXPECT_EQ(line->GetLineTypeValue(), 2u);
    EXPECT_EQ(line->ExplodeMask(), 0x10u);
    EXPECT_FALSE(line->IsClosed());

    b->sweep_start_pos = 3;
    GGroup r;
    b->Explode(&r, nullptr, ExplodeMode::Machine);
    ExpectPoints(Points(r), {{5 * kPx, 0, 0}, {4 * kPx, 0, 9999}, {2 * kPx, 0, 0}, {0, 0, 9999}});
}

TEST(BitmapScanLines, EmptyRowsDoNotTurnTheDirection)
{
    auto b = RasterLike({{128, 255}, {255, 254}, {255, 255}});
    GGroup g;
    b->Explode(&g, nullptr, ExplodeMode::Lines);   // sweep_dir 1, start 1: top down, first line left to right
    ExpectPoints(Points(g), {{1 * kPx, 1 * kPx, 0}, {2 * kPx, 1 * kPx, 39},
                             {1 * kPx, 0, 0}, {0, 0, 4979}});

    b->sweep_dir = 3;
    b->sweep_start_pos = 2;   // columns left to right, bottom up
    GGroup c;
    b->Explode(&c, nullptr, ExplodeMode::Lines);
    ExpectPoints(Points(c), {{0, 0, 0}, {0, 1 * kPx, 4979}, {1 * kPx, 2 * kPx, 0}, {1 * kPx, 1 * kPx, 39}});
}

TEST(BitmapScanLines, BlankRasterGivesAnEmptyLineAndOtherMasks)
{
    auto blank = RasterLike({{255, 255}, {255, 255}});
    GGroup g;
    blank->Explode(&g, nullptr, ExplodeMode::Lines);
    ASSERT_EQ(g.CountMembers(false), 1u);
    EXPECT_TRUE(Points(g).empty());

    GGroup copy;
    blank->Explode(&copy, nullptr, ExplodeMode::Expand);
    ASSERT_TRUE(OnlyBitmap(copy));
    EXPECT_EQ(OnlyBitmap(copy)->ImageSize(), blank->ImageSize());

    GGroup other;
    blank->Explode(&other, nullptr, ExplodeModeFrom(0x100));   // no bit of the flags word: a copy
    EXPECT_TRUE(OnlyBitmap(other));
    blank->Explode(nullptr, nullptr, ExplodeMode::Lines);

    // The faintest value engraves; with transparency and few levels it becomes nothing.
    auto faint = RasterLike({{254, 254}});
    GGroup f;
    faint->Explode(&f, nullptr, ExplodeMode::Lines);
    ExpectPoints(Points(f), {{0, 0, 0}, {2 * kPx, 0, 39}});
    faint->transparent = 1;
    faint->gray_level = 128;
    GGroup t;
    faint->Explode(&t, nullptr, ExplodeMode::Lines);
    EXPECT_TRUE(Points(t).empty());
}

TEST(BitmapExplode, OneBitAndGreyBitmapsOfTheRaster)
{
    BmpLayout s;
    s.bits = 8;
    s.width = 40;
    s.height = 20;
    s.pixel = [](int x, int) { return uint32_t(x < 20 ? 30 : 220); };
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(s), 1000, 2000, 1000 + 25400, 2000 + 12700));
    b->interval_x = b->interval_y = 300;
    b->SetSelected(1);

    GGroup g;
    b->Explode(&g, nullptr, ExplodeMode::Grey);
    GBitmap* grey = OnlyBitmap(g);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->ImageWidth(), 300);
    EXPECT_EQ(grey->ImageHeight(), 150);
    EXPECT_EQ(grey->BitCount(), 8u);
    EXPECT_EQ(grey->ExplodeMask(), 0xF2u);
    EXPECT_EQ(grey->IsSelected(), 1u);
    EXPECT_DOUBLE_EQ(grey->fGamma, 1.0);
    EXPECT_EQ(grey->ReadGrey(10, 10), 30);
    EXPECT_EQ(grey->ReadGrey(290, 140), 220);
    std::vector<uint8_t> rec = RecordOf(*grey);
    ASSERT_EQ(rec.size(), 3780u + 300 * 150);

    b->gray_level = 2;   // two-level diffusion
    GGroup o;
    b->Explode(&o, nullptr, ExplodeMode::Exact);
    GBitmap* one = OnlyBitmap(o);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->BitCount(), 1u);
    EXPECT_EQ(one->ExplodeMask(), 0x160u);
    EXPECT_EQ(one->ImageSize(), 300u * 150);   // the 8-bit raster's size
    EXPECT_EQ(one->nThreshold, 127u);
    rec = RecordOf(*one);
    ASSERT_EQ(rec.size(), 2764u + 300 * 150);
    int whiteLeft = 0, whiteRight = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) {
            whiteLeft += one->ReadGrey(x, y) == 255;
            whiteRight += one->ReadGrey(150 + x, y) == 255;
        }
    EXPECT_NEAR(whiteLeft / 22500.0, 30 / 255.0, 0.02);
    EXPECT_NEAR(whiteRight / 22500.0, 220 / 255.0, 0.02);
    GBox box;
    one->GetBoundRect(box);
    EXPECT_DOUBLE_EQ(box.min.x, 1000);
    EXPECT_DOUBLE_EQ(box.max.y, 2000 + 12700);
}

TEST(BitmapExplode, ExportedBmpReadsBackElsewhere)
{
    auto b = RasterLike({{0, 64, 128, 192}, {255, 254, 10, 20}});
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bmp(b->ExportBmp(size));
    ASSERT_TRUE(bmp);
    ASSERT_EQ(size, 1078u + 4 * 2);
    const std::string path = TempPath("export.bmp");
    ASSERT_TRUE(WriteFile(path, std::vector<uint8_t>(bmp.get(), bmp.get() + size)));
    std::string out;
    ASSERT_EQ(rastertest::Run("/usr/bin/python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                              "w,h,bits=struct.unpack_from('<iiH',d,18)[0],struct.unpack_from('<i',d,22)[0],"
                              "struct.unpack_from('<H',d,28)[0]; print(w,h,bits,list(d[1078:1082]),list(d[1082:1086]))\" " +
                                  path,
                              &out),
              0);
    EXPECT_EQ(out, "4 2 8 [0, 64, 128, 192] [255, 254, 10, 20]\n");
    if (HaveTool("/usr/bin/identify")) {
        std::string id;
        ASSERT_EQ(rastertest::Run("/usr/bin/identify -format '%w %h %[fx:minima.r*255]' " + path, &id), 0);
        EXPECT_EQ(id, "4 2 0");
    }
}

TEST(BitmapExplode, RampCoverageInDrawnLength)
{
    const std::vector<uint8_t> bands = {32, 64, 96, 128, 160, 192, 224};
    const int bw = 64;
    std::unique_ptr<GBitmap> b(PlacedBitmap(GreyBandsBmp(int(bands.size()) * bw + 1, 65, bands), 0, 0,
                                            bands.size() * bw * kPx, 64 * kPx));
    b->interval_x = b->interval_y = 100;
    b->lattice = 1;
    b->DotAlgorithm = 8;
    GGroup g;
    b->Explode(&g, nullptr, ExplodeMode::Lines);
    const std::vector<Pt> pts = Points(g);
    ASSERT_FALSE(pts.empty());
    std::vector<double> drawn(bands.size(), 0.0);
    for (size_t i = 1; i < pts.size(); ++i) {
        if (pts[i].s == 0 || pts[i].y != pts[i - 1].y)
            continue;
        // Split each stroke over the bands it covers.
        const double a = std::min(pts[i].x, pts[i - 1].x), c = std::max(pts[i].x, pts[i - 1].x);
        for (size_t k = 0; k < bands.size(); ++k) {
            const double lo = std::max(a, k * bw * kPx), hi = std::min(c, (k + 1) * bw * kPx);
            if (hi > lo)
                drawn[k] += hi - lo;
        }
    }
    for (size_t k = 0; k < bands.size(); ++k) {
        const double share = drawn[k] / (bw * kPx * 64);
        EXPECT_NEAR(share, 1 - bands[k] / 255.0, 1 / 64.0 + 1 / 255.0 + 0.02) << int(bands[k]);
    }
}

TEST(BitmapExplode, LimitsGiveNothing)
{
    auto b = RasterLike({{0, 0}});
    b->interval_x = 0;
    GGroup g;
    b->Explode(&g, nullptr, ExplodeMode::Lines);
    EXPECT_EQ(g.CountMembers(false), 0u);
    b->interval_x = b->interval_y = 10000;
    b->Scale(b->center, 10000, 10000);   // a raster far over the limit
    EXPECT_FALSE(b->CheckRasterSize());
    b->Explode(&g, nullptr, ExplodeMode::Exact);
    EXPECT_EQ(g.CountMembers(false), 0u);
    size_t size = 1;
    EXPECT_EQ(b->ExportBmp(size), nullptr);
    EXPECT_EQ(size, 0u);

    GBitmap empty;
    empty.SetLayerId(0);
    empty.adjust[2] = GPoint(1000, 1000);
    empty.Explode(&g, nullptr, ExplodeMode::Lines);
    EXPECT_EQ(g.CountMembers(false), 0u);
}

TEST(BitmapExplode, ThumbnailAndPacking)
{
    auto b = RasterLike({{0, 255, 0, 255}});
    b->Scale(GPoint(0, 0), 2, 2);   // 2032 x 508 units: 4 x 1 thumbnail pixels
    int32_t w = 0, h = 0;
    const uint32_t bytes = b->RenderThumbnail(nullptr, w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(bytes, 4u);
    Raster r(4, 1, 7);
    EXPECT_EQ(b->RenderThumbnail(r.data(), w, h), 0u);
    EXPECT_EQ(r.at(0, 0), 0);
    EXPECT_EQ(r.at(1, 0), 255);

    const uint8_t src[8] = {200, 0, 128, 127, 255, 1, 0, 0};
    uint8_t packed[4] = {};
    PackToOneBit(src, packed, 6, 1);
    EXPECT_EQ(packed[0], 0xA8);   // 1 0 1 0 1 0

    LineSeg s(GPoint(1, 2, 3, 40), GPoint(4, 5, 6, 70));
    s.tag = 9;
    LineSeg t(s);
    EXPECT_EQ(t.end.strength, 70u);
    EXPECT_EQ(t.tag, 9u);
}
