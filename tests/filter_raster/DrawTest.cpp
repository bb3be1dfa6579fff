#include <memory>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"
#include "filter/platform/DibImage.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/raster/GBitmap.h"

using namespace rastertest;
using namespace drawfilter::platform;

namespace {
// 20 x 10 units per 1000: the top half black, the bottom half white, a red dot.
std::unique_ptr<GBitmap> Picture()
{
    BmpLayout s;
    s.bits = 24;
    s.width = 20;
    s.height = 10;
    s.pixel = [](int x, int y) -> uint32_t {
        if (x >= 2 && x <= 4 && y >= 6 && y <= 8)
            return 0xFF0000;
        return y >= 5 ? 0x000000 : 0xFFFFFF;
    };
    return std::unique_ptr<GBitmap>(PlacedBitmap(MakeBmp(s), 0, 0, 20000, 10000));
}

std::vector<DrawCall> Copies(const RecordingDrawContext& dc) { return dc.callsOf(DrawOp::TransparentCopy); }
} // namespace

TEST(BitmapDraw, CopiesTheRasterWithWhiteTransparentWhereTheViewShowsIt)
{
    auto b = Picture();
    RecordingDrawContext dc(1000, 1000);
    b->Draw(0, nullptr, &dc, nullptr, GVector(0, 0), 0, 1, 0, 1, 0);
    std::vector<DrawCall> c = Copies(dc);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].args, (std::vector<int32_t>{0, 990, 20, 10}));
    EXPECT_EQ(c[0].color, 0xFFFFFFu);
    ASSERT_TRUE(c[0].image);
    EXPECT_EQ(c[0].image->pixel(0, 0), 0u);              // top row: black
    EXPECT_EQ(c[0].image->pixel(0, 9), 0xFFFFFFu);       // bottom row: white, left out by the copy

    dc.clear();
    b->Draw(0, nullptr, &dc, nullptr, GVector(5, 0), 0, 1, 0, 1, 0);
    c = Copies(dc);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].args, (std::vector<int32_t>{0, 990, 15, 10}));

    for (const GVector& away : {GVector(100, 0), GVector(-2000, 0), GVector(0, 100), GVector(0, -2000)}) {
        dc.clear();
        b->Draw(0, nullptr, &dc, nullptr, away, 0, 1, 0, 1, 0);
        EXPECT_TRUE(Copies(dc).empty()) << away.x << "," << away.y;
    }
}

TEST(BitmapDraw, VisionMarkersShowRed)
{
    auto b = Picture();
    b->vision = 1;
    RecordingDrawContext dc(1000, 1000);
    b->Draw(0, nullptr, &dc, nullptr, GVector(0, 0), 0, 1, 0, 1, 0);
    std::vector<DrawCall> c = Copies(dc);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].image->pixel(3, 2), rgb(255, 0, 0));   // image rows 6 to 8 of 10, counted from the bottom
    EXPECT_EQ(c[0].image->pixel(8, 2), rgb(1, 1, 1));     // black shows as 1 with markers on

    dc.clear();
    b->DrawPreview(1, &dc, 0, 0, 1000, 1000);
    c = Copies(dc);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].image->pixel(3, 2), rgb(255, 0, 0));
}

TEST(BitmapDraw, PreviewCopiesForTheLaserHeads)
{
    auto b = Picture();
    GDomain domain;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    layer->SetLaserWay(1 | 4);
    domain.AddLayer(layer);
    domain.SetMultiHeadPreview(1);
    domain.SetHeadSpacing(10000);
    domain.SetHeadOffset(10000);
    b->SetDomain(&domain);
    RecordingDrawContext dc(200, 200);
    b->DrawPreview(1, &dc, -50, -50, 200, 200);
    std::vector<DrawCall> c = Copies(dc);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].args, (std::vector<int32_t>{50, 140, 20, 10}));
    EXPECT_EQ(c[1].args, (std::vector<int32_t>{50, 129, 20, 10}));   // head 0: lifted by 1.1 x 11 px
    EXPECT_EQ(c[2].args, (std::vector<int32_t>{30, 129, 20, 10}));   // head 2: two spacings left
    b->SetDomain(nullptr);
}

TEST(BitmapDraw, FinePreviewSamplesAtTheImageResolution)
{
    BmpLayout s;
    s.bits = 8;
    s.width = 3;
    s.height = 1;
    s.pixel = [](int x, int) { return uint32_t(x ? 200 : 0); };
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(s), 0, 0, 100, 50));
    b->sweep_prec = 508;   // 0.02 pixels per unit
    RecordingDrawContext dc(2000, 2000);
    b->DrawPreview(10000, &dc, 0, 0, 2000, 2000);   // 10 device pixels per unit
    std::vector<DrawCall> c = Copies(dc);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].args[2], 1000);
    EXPECT_EQ(c[0].image->pixel(0, 0), 0u);
    EXPECT_EQ(c[0].image->pixel(499, 0), 0u);
    EXPECT_EQ(c[0].image->pixel(500, 0), rgb(200, 200, 200));

    dc.clear();
    b->DrawPreview(1, &dc, 0, 0, 2000, 2000);   // 100 x 50 units at 1000 per pixel: nothing to show
    EXPECT_TRUE(Copies(dc).empty());
}

TEST(BitmapDraw, HalftonedDrawingIsOneBit)
{
    BmpLayout s;
    s.bits = 8;
    s.width = 21;
    s.height = 11;
    s.pixel = [](int, int) { return 100u; };
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(s), 0, 0, 20000, 10000));
    RecordingDrawContext dc(1000, 1000);
    b->Draw(0, nullptr, &dc, nullptr, GVector(0, 0), 0, 1, 0, 1, 0);
    ASSERT_EQ(Copies(dc).size(), 1u);
    EXPECT_EQ(Copies(dc)[0].image->pixel(5, 5), rgb(100, 100, 100));
    b->lattice = 1;
    b->DotAlgorithm = 11;
    dc.clear();
    b->Draw(0, nullptr, &dc, nullptr, GVector(0, 0), 0, 1, 0, 1, 0);
    ASSERT_EQ(Copies(dc).size(), 1u);
    EXPECT_EQ(Copies(dc)[0].image->pixel(5, 5), 0u);
    b->ascent = 100;   // drawing reduces to two levels without the ramp
    b->lattice = 0;
    dc.clear();
    b->Draw(0, nullptr, &dc, nullptr, GVector(0, 0), 0, 1, 0, 1, 0);
    EXPECT_EQ(Copies(dc)[0].image->pixel(5, 5), 0u);
}
