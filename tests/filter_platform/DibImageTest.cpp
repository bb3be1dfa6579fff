/*
 * Checks reading and writing BMP data in memory and on disk, then point tests on polygon regions.
 * The image tests build a DibImage or a raw byte vector, pass it through readBmp or loadBmpFile
 * and compare pixels. The malformed cases start from one good file and each spoil one thing, so a
 * case fails for its own reason.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "filter/platform/DibImage.h"
#include "filter/platform/PolygonRegion.h"

using namespace drawfilter::platform;

TEST(DibImage, BmpRoundTripKeepsPixelsAndOddWidths)
{
    DibImage img(5, 3, 0xFFFFFF);
    img.setPixel(0, 0, rgb(255, 0, 0));
    img.setPixel(4, 2, rgb(0, 0, 255));
    // Three different channel values show up a swapped colour order, and the marks in opposite
    // corners show up a flipped or mirrored image.
    img.setPixel(2, 1, rgb(1, 2, 3));
    const std::vector<uint8_t> bytes = img.toBmp();
    // 54 is the 14-byte file header plus the 40-byte info header; a row of 5 pixels takes 15 bytes
    // before padding.
    ASSERT_EQ(bytes.size(), 54u + 16u * 3u);  // rows padded to 16 bytes
    DibImage back;
    ASSERT_TRUE(DibImage::readBmp(bytes.data(), bytes.size(), &back));
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.pixel(x, y), img.pixel(x, y));
}

TEST(DibImage, ReadsPalettedTopDownImages)
{
    // 2 x 2, 8 bits, top-down, palette of two colours.
    std::vector<uint8_t> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                              0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                              /* palette BGRA */ 0, 0, 255, 0, 255, 0, 0, 0,
                              /* rows */ 0, 1, 0, 0, 1, 1, 0, 0};
    DibImage img;
    // The pixel offset 62 is 54 header bytes plus two 4-byte palette entries. The height is stored
    // as -2, which marks the first stored row as the top one. That row holds indices 0 and 1, red
    // and blue; read bottom-up, pixel (0, 0) would come out blue.
    ASSERT_TRUE(DibImage::readBmp(b.data(), b.size(), &img));
    EXPECT_EQ(img.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), rgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 1), rgb(0, 0, 255));
}

TEST(DibImage, RefusesMalformedInput)
{
    DibImage img(4, 4, 0);
    std::vector<uint8_t> good = img.toBmp();
    DibImage out;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated pixels", {good.begin(), good.end() - 1}});
    cases.push_back({"header only", {good.begin(), good.begin() + 20}});
    auto huge = good;
    // Bytes 18 to 21 hold the little-endian width, here 0x7FFFFFFF. Three bytes per pixel at that
    // width no longer fit in 32 bits, so the size check must not wrap.
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x7F;
    cases.push_back({"huge width", huge});
    auto rle = good;
    rle[30] = 1;
    cases.push_back({"compressed", rle});
    auto offset = good;
    // The offset becomes 65535, while the whole file has 54 + 4 * 12 = 102 bytes.
    offset[10] = 0xFF;
    offset[11] = 0xFF;
    cases.push_back({"pixel offset past end", offset});
    cases.push_back({"not a bmp", {'P', 'K', 3, 4}});
    for (const Case& c : cases)
        EXPECT_FALSE(DibImage::readBmp(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    EXPECT_FALSE(DibImage::readBmp(nullptr, 0, &out));
}

TEST(DibImage, FileRoundTrip)
{
    DibImage img(3, 2, rgb(10, 20, 30));
    // The process id keeps test runs in parallel from sharing one file.
    const std::string path = testing::TempDir() + "/dib_roundtrip_" + std::to_string(getpid()) + ".bmp";
    ASSERT_TRUE(img.saveBmpFile(path));
    DibImage back;
    ASSERT_TRUE(DibImage::loadBmpFile(path, &back));
    EXPECT_EQ(back.pixel(2, 1), rgb(10, 20, 30));
    std::remove(path.c_str());
    EXPECT_FALSE(DibImage::loadBmpFile(path, &back));
}

TEST(PolygonRegion, PointTestUnderBothFillModes)
{
    // Two overlapping squares drawn as one polygon in the same direction.
    std::vector<PolygonRegion::Vertex> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                                              {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    // The point (7, 7) has winding number 2: even, so outside under Alternate, but not zero, so
    // inside under Winding. The link from (0, 0) to (5, 5) is travelled once each way and cancels
    // out.
    PolygonRegion alt(pts, FillMode::Alternate);
    PolygonRegion wind(pts, FillMode::Winding);
    EXPECT_TRUE(alt.contains(2, 2));
    EXPECT_FALSE(alt.contains(7, 7));  // overlap counted twice
    EXPECT_TRUE(wind.contains(7, 7));
    EXPECT_TRUE(wind.contains(12, 12));
    // (12, 2) is inside the bounding box of the shape but in neither square.
    EXPECT_FALSE(wind.contains(12, 2));
    EXPECT_FALSE(alt.contains(-1, 5));
    EXPECT_TRUE(PolygonRegion().empty());
}
