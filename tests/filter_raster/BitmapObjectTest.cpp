/*
 * Tests GBitmap through its flat record, its BMP loading and saving, its parameter block and its
 * geometry. Most tests start from Sample, which describes a small image; MakeBmp turns that into
 * file bytes and PlacedBitmap into an object with corners. Record tests take the bytes from
 * RecordOf, change single fields with PutU32At where needed, and read them back through
 * FromRecord. Results are also checked outside the program, by a Python script for the record
 * layout and by ImageMagick for saved images.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphFactory.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/raster/GBitmap.h"
#include "filter/platform/FilterAngles.h"

using namespace rastertest;

namespace {
const char* kPython = "/usr/bin/python3";

uint32_t U32At(const std::vector<uint8_t>& r, size_t off)
{
    uint32_t v;
    std::memcpy(&v, &r[off], 4);
    return v;
}
void PutU32At(std::vector<uint8_t>& r, size_t off, uint32_t v) { std::memcpy(&r[off], &v, 4); }

// Builds a bitmap from record bytes through the graph factory, and gives null when the factory
// refuses them. The raster classes are registered on each call, so a test can use this without any
// set-up of its own. The caller owns the result.
std::unique_ptr<GBitmap> FromRecord(const std::vector<uint8_t>& r)
{
    RegisterRasterClasses();
    GGraph* g = nullptr;
    if (CreateGraphFromFlat(r.data(), uint32_t(r.size()), 0, &g) != FlatCreate::Created)
        return nullptr;
    return std::unique_ptr<GBitmap>(dynamic_cast<GBitmap*>(g));
}

BmpLayout Sample(int bits, uint32_t used = 0)
{
    BmpLayout s;
    s.bits = bits;
    // At most bit counts 13 pixels do not fill a whole number of 4-byte words. At 8 bits a row is
    // 13 bytes padded to 16, so a reader that forgets the padding gets the later rows wrong.
    s.width = 13;
    s.height = 7;
    s.usedColours = used;
    // Without a used count a palette image gets the full table, for example 16 colours at 4 bits;
    // above 8 bits there is no palette.
    const uint32_t n = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    for (uint32_t i = 0; i < n; ++i)
        s.palette.push_back((i * 0x2F1B07u) & 0xFFFFFF);
    s.pixel = [bits, n](int x, int y) -> uint32_t {
        const uint32_t v = uint32_t(x * 31 + y * 17 + x * y);
        // The remainder keeps each index inside the palette, also when only 16 of 256 colours are
        // used.
        if (bits <= 8)
            return v % n;
        // 16-bit pixels keep 15 bits, the five bits per colour of an uncompressed BMP.
        if (bits == 16)
            return v * 997 & 0x7FFF;
        return (v * 2654435761u) & 0xFFFFFF;
    };
    return s;
}
} // namespace

// ---------------------------------------------------------------- record

struct RoundTripCase {
    int bits;
    uint32_t used;
    // The image header starts at 2712 and takes 40 bytes; the colour table and 4 more bytes
    // follow. One bit gives 2712 + 40 + 2 * 4 + 4 = 2764, and 8 bits give 2712 + 40 + 1024 + 4 =
    // 3780.
    uint32_t headerBytes;   // the record size without the pixel bytes
};

class BitmapRecordRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(BitmapRecordRoundTrip, WritesReadsAndWritesTheSameBytes)
{
    const RoundTripCase c = GetParam();
    const std::vector<uint8_t> bmp = MakeBmp(Sample(c.bits, c.used));
    std::unique_ptr<GBitmap> b(PlacedBitmap(bmp, 100, 200, 1400, 900));
    ASSERT_TRUE(b);
    // The fields get distinct values, among them a negative and fractional ones, so that a
    // swapped, truncated or skipped field shows up.
    b->gray_level = 16;
    b->sweep_dir = 3;
    b->sweep_start_pos = 4;
    b->ascent = 12.5;
    b->lattice = 1;
    b->DotAlgorithm = 9;
    b->nThreshold = 200;
    b->nContrast = -40;
    b->fLight = 1.25;
    b->fGamma = 0.8;
    b->Specific_DPI = 1;

    const std::vector<uint8_t> rec = RecordOf(*b);
    ASSERT_EQ(rec.size(), c.headerBytes + b->ImageSize());
    // The field at 2592 holds the offset of the pixels, which is the same as the size of
    // everything before them.
    EXPECT_EQ(U32At(rec, 2592), c.headerBytes);

    std::unique_ptr<GBitmap> back = FromRecord(rec);
    ASSERT_TRUE(back);
    // Comparing whole records covers fields that have no check of their own; the checks below also
    // catch a value that is misread and written back the same way.
    EXPECT_EQ(RecordOf(*back), rec);
    EXPECT_EQ(back->nContrast, -40);
    EXPECT_EQ(back->DotAlgorithm, 9u);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(back->ReadGrey(x, y), b->ReadGrey(x, y));

    // An independent reader of the record layout.
    const std::string recPath = TempPath("record.bin"), bmpPath = TempPath("image.bmp");
    ASSERT_TRUE(WriteFile(recPath, rec));
    ASSERT_TRUE(WriteFile(bmpPath, bmp));
    std::string out;
    // The script gets the record and the BMP it came from. Its error output is joined to the
    // normal output, so a failed check prints the reason.
    const int st = rastertest::Run(std::string(kPython) + " " + DRAVO_SOURCE_DIR + "/tests/filter_raster/bitmap_record.py " +
                           recPath + " " + bmpPath + " 2>&1",
                       &out);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("gray_level=16\n"), std::string::npos) << out;
    EXPECT_NE(out.find("nContrast=-40\n"), std::string::npos) << out;
    EXPECT_NE(out.find("fGamma=0.8\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nok"), std::string::npos) << out;
}

// Eight bits with 16 used colours expect the same size as with none given, because the record
// holds the full 256-entry table either way.
INSTANTIATE_TEST_SUITE_P(AllBitCounts, BitmapRecordRoundTrip,
                         ::testing::Values(RoundTripCase{1, 2, 2764}, RoundTripCase{4, 0, 2820},
                                           RoundTripCase{8, 0, 3780}, RoundTripCase{8, 16, 3780},
                                           RoundTripCase{16, 0, 2756}, RoundTripCase{24, 0, 2756},
                                           RoundTripCase{32, 0, 2756}));

TEST(BitmapRecord, TravelsInAFlatStreamThroughTheFactory)
{
    RegisterRasterClasses();
    GDomain out;
    GBitmap* b = PlacedBitmap(MakeBmp(Sample(4)), 10, 20, 300, 400);
    b->gray_level = 8;
    // The record is taken before the bitmap joins the group, as the reference for the one that
    // comes out of the stream.
    const std::vector<uint8_t> rec = RecordOf(*b);
    out.SetRootGroup(new GGroup());
    ASSERT_TRUE(out.GetRootGroup()->AddTail(b));
    uint8_t* stream = nullptr;
    ASSERT_EQ(out.WriteFlat(&stream), FLAT_OK);
    uint32_t length;
    // The stream's total length is stored at byte 8 and is needed to copy it before the buffer is
    // freed.
    std::memcpy(&length, stream + 8, 4);
    const std::vector<uint8_t> bytes(stream, stream + length);
    std::free(stream);
    if (const char* seed = std::getenv("DRAVO_WRITE_FLAT_SEED"))   // a seed for the fuzz target
        WriteFile(seed, bytes);

    GDomain in;
    const uint8_t* p = bytes.data();
    ASSERT_EQ(in.ReadFlat(&p, uint32_t(bytes.size())), FLAT_OK);
    ASSERT_TRUE(in.GetRootGroup());
    GGraph::Position pos = in.GetRootGroup()->FirstMember();
    ASSERT_TRUE(pos);
    GBitmap* back = dynamic_cast<GBitmap*>(*pos);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordOf(*back), rec);
}

TEST(BitmapRecord, CorrectsThresholdAndStartCorner)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(24)), 0, 0, 10, 10));
    std::vector<uint8_t> rec = RecordOf(*b);
    const struct {
        uint32_t threshold, threshold_read, start, start_read;
    } cases[] = {{9, 127, 0, 1}, {10, 10, 5, 1}, {245, 245, 4, 4}, {246, 127, 1, 1}};
    // The cases mark both ends of each range: thresholds 10 to 245 stay and others become 127,
    // start corners 1 to 4 stay and others become 1. Both fields are written every time, so one
    // case does not affect the next.
    for (const auto& c : cases) {
        PutU32At(rec, 2640, c.threshold);
        PutU32At(rec, 2604, c.start);
        std::unique_ptr<GBitmap> r = FromRecord(rec);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->nThreshold, c.threshold_read) << c.threshold;
        EXPECT_EQ(r->sweep_start_pos, c.start_read) << c.start;
    }
}

TEST(BitmapRecord, BitmapWithoutImageWritesAnEmptyHeaderAndReadsBack)
{
    GBitmap empty;
    empty.SetLayerId(0);
    const std::vector<uint8_t> rec = RecordOf(empty);
    // Even without pixels the record reaches 2752 bytes, which is 2712 plus a 40-byte image
    // header. The image size at 2588 is then 0.
    ASSERT_GE(rec.size(), 2752u);
    EXPECT_EQ(U32At(rec, 2712), 40u);
    EXPECT_EQ(U32At(rec, 2588), 0u);
    std::unique_ptr<GBitmap> back = FromRecord(rec);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasImage());
    EXPECT_EQ(RecordOf(*back), rec);
}

TEST(BitmapRecord, RefusesRecordsWhoseImageLiesOutsideTheirBytes)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(8)), 0, 0, 10, 10));
    const std::vector<uint8_t> good = RecordOf(*b);
    // The unchanged record has to load first, otherwise the refusals below would prove nothing
    // about the changed field.
    ASSERT_TRUE(FromRecord(good));
    const uint32_t n = uint32_t(good.size());
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"header under 40 bytes", 2712, 39},
        {"header past the record", 2712, 0x7FFFFFF0},
        {"table past the record", 2712, n - 2712 - 1000},
        {"pixel offset past the end", 2592, n + 1},
        {"offset and size wrap", 2592, 0xFFFFFFF0},
        {"image size past the end", 2588, n},
        {"negative width", 2716, uint32_t(-13)},
        {"height INT_MIN", 2720, uint32_t(INT_MIN)},
        {"rows over the image size", 2716, 4000},
        {"rows over the image size by height", 2720, uint32_t(-100000)},
        {"bit count with a longer table", 2724, 16u << 16 | 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        PutU32At(bad, c.offset, c.value);
        EXPECT_FALSE(FromRecord(bad)) << c.what;
    }
    std::vector<uint8_t> cut(good.begin(), good.begin() + 2740);
    // The record's own size field is set to the shortened length as well, so that the refusal
    // comes from the incomplete image header and not from a size mismatch.
    PutU32At(cut, 8, 2740);
    EXPECT_FALSE(FromRecord(cut)) << "record shorter than its header";
}

// ---------------------------------------------------------------- BMP images

TEST(BitmapBmp, LoadRefusesBadFilesAndKeepsTheImage)
{
    const std::vector<uint8_t> good = MakeBmp(Sample(8));
    GBitmap b;
    ASSERT_EQ(b.LoadBmp(good.data(), good.size()), 1);
    const uint32_t size = b.ImageSize();
    const uint8_t* pixels = b.Pixels();
    const uint32_t fileSize = uint32_t(good.size());
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t length;
    } cases[] = {
        {"not BM", 0, 0x4D41, good.size()},
        {"file size over the length", 2, fileSize + 1, good.size()},
        {"pixel offset one past the end", 10, fileSize + 1, good.size()},
        {"pixel offset inside the header", 10, 20, good.size()},
        {"RLE8", 30, 1, good.size()},
        {"RLE4", 30, 2, good.size()},
        {"JPEG", 30, 4, good.size()},
        {"PNG", 30, 5, good.size()},
        {"core header", 14, 12, good.size()},
        {"negative width", 18, uint32_t(-13), good.size()},
        {"height INT_MIN", 22, uint32_t(INT_MIN), good.size()},
        {"rows over the file", 22, 5000, good.size()},
        {"truncated", 0, 0x4D42, 40},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        // The signature is two bytes long; writing four would also change the file size behind it.
        if (c.offset == 0)
            std::memcpy(&bad[0], &c.value, 2);
        else
            PutU32At(bad, c.offset, c.value);
        EXPECT_EQ(b.LoadBmp(bad.data(), c.length), 0) << c.what;
        EXPECT_EQ(b.ImageSize(), size) << c.what;
        // An unchanged pointer shows that a refused file leaves the old pixel buffer in place,
        // rather than swapping in an equal copy.
        EXPECT_EQ(b.Pixels(), pixels) << c.what;
    }
}

TEST(BitmapBmp, LoadPadsTheColourTableToTheBitCount)
{
    BmpLayout s = Sample(8, 16);
    // Index 200 lies past the 16 colours in the file but inside the padded table of 256 entries,
    // where it reads as black.
    s.pixel = [](int x, int) { return uint32_t(x == 0 ? 200 : 3); };   // an index past the used colours
    const std::vector<uint8_t> bmp = MakeBmp(s);
    GBitmap b;
    ASSERT_EQ(b.LoadBmp(bmp.data(), bmp.size()), 1);
    EXPECT_EQ(b.InfoLength(), 40u + 1024u);
    EXPECT_EQ(b.ReadGrey(0, 0), 0);
}

TEST(BitmapBmp, SaveWritesFullTablesAndTheHeadersOwnSize)
{
    // 8 bits, 0 used colours: 256 entries and the field set to 256.
    {
        std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(8)), 0, 0, 1, 1));
        size_t len = 0;
        // With a null buffer SaveBmp only reports the size needed through len, which the caller
        // then uses to allocate.
        ASSERT_EQ(b->SaveBmp(nullptr, len), 1);
        EXPECT_EQ(len, 14u + 40 + 1024 + b->ImageSize());
        EXPECT_EQ(reinterpret_cast<const DibHeader*>(b->Info())->biClrUsed, 256u);
        // One byte too few must make the save fail instead of writing a part of the file.
        std::vector<uint8_t> small(len - 1);
        size_t smallLen = small.size();
        EXPECT_EQ(b->SaveBmp(small.data(), smallLen), 0);
    }
    // 1 and 4 bits with 0 used colours get their 2 and 16 entries.
    for (int bits : {1, 4}) {
        std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(bits)), 0, 0, 1, 1));
        size_t len = 0;
        ASSERT_EQ(b->SaveBmp(nullptr, len), 1);
        std::vector<uint8_t> out(len);
        ASSERT_EQ(b->SaveBmp(out.data(), len), 1);
        // The pixel offset proves the table's length: 14 + 40 + 8 = 62 for 1 bit and 14 + 40 + 64
        // = 118 for 4 bits.
        EXPECT_EQ(U32At(out, 10), 14u + 40 + 4 * (1u << bits)) << bits;
        EXPECT_EQ(out.size(), U32At(out, 10) + b->ImageSize()) << bits;
    }
}

TEST(BitmapBmp, ImageMagickFilesPassLoadAndSaveUnchanged)
{
    if (!HaveTool("/usr/bin/convert") || !HaveTool("/usr/bin/compare"))
        GTEST_SKIP() << "ImageMagick not installed";
    BmpLayout top = Sample(24);
    top.topDown = true;
    ASSERT_TRUE(WriteFile(TempPath("topdown.bmp"), MakeBmp(top)));
    const struct {
        const char* name;
        std::string make;
    } cases[] = {
        {"palette.bmp", "/usr/bin/convert -size 37x23 gradient:red-blue -colors 16 -type Palette BMP3:"},
        {"palette4.bmp", "/usr/bin/convert -size 37x23 gradient:black-white -colors 2 -type Bilevel BMP3:"},
        {"v5.bmp", "/usr/bin/convert -size 37x23 plasma:fractal -seed 4 BMP:"},
        {"topdown.bmp", ""},
    };
    for (const auto& c : cases) {
        const std::string in = TempPath(c.name), out = TempPath(std::string("saved_") + c.name);
        if (!c.make.empty()) {
            ASSERT_EQ(rastertest::Run(c.make + in + " 2>&1"), 0) << c.name;
        }
        const std::vector<uint8_t> file = ReadFile(in);
        GBitmap b;
        ASSERT_EQ(b.LoadBmp(file.data(), file.size()), 1) << c.name;
        size_t len = 0;
        ASSERT_EQ(b.SaveBmp(nullptr, len), 1);
        std::vector<uint8_t> saved(len);
        ASSERT_EQ(b.SaveBmp(saved.data(), len), 1);
        ASSERT_TRUE(WriteFile(out, saved));
        std::string diff;
        // The AE metric counts the pixels that differ, and null: discards the difference image.
        // The count goes to the error output, hence the redirection. Only pixels have to match, so
        // the saved file may have other header bytes.
        EXPECT_EQ(rastertest::Run("/usr/bin/compare -metric AE " + in + " " + out + " null: 2>&1", &diff), 0) << c.name << diff;
        EXPECT_EQ(diff, "0") << c.name;
    }
}

TEST(BitmapParamsBlock, SetRefusesHeadersTheImageCannotHold)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(8)), 0, 0, 10, 10));
    BitmapParams p;
    b->GetBitmapParams(p);
    EXPECT_EQ(p.gray_level, 256u);
    DibHeader h;
    std::memcpy(&h, p.bmpinfo, 40);
    EXPECT_EQ(h.biWidth, 13);

    p.gray_level = 4;
    p.sweep_start_pos = 9;
    ASSERT_TRUE(b->SetBitmapParams(p));
    EXPECT_EQ(b->gray_level, 4u);
    // A start corner outside 1 to 4 is corrected to 1 here too, and does not make the call fail.
    EXPECT_EQ(b->sweep_start_pos, 1u);

    BitmapParams wide = p;
    h.biWidth = 1000;
    std::memcpy(wide.bmpinfo, &h, 40);
    // Seven rows of 1000 pixels need far more bytes than the image holds. The check after it shows
    // that the refused header was not taken over.
    EXPECT_FALSE(b->SetBitmapParams(wide));
    EXPECT_EQ(b->ImageWidth(), 13);

    BitmapParams shortHeader = p;
    const uint32_t twelve = 12;
    std::memcpy(shortHeader.bmpinfo, &twelve, 4);
    EXPECT_FALSE(b->SetBitmapParams(shortHeader));

    // A header that names a bigger table grows the kept table with zeros.
    BitmapParams big = p;
    const uint32_t v5 = 124;
    std::memcpy(big.bmpinfo, &v5, 4);
    ASSERT_TRUE(b->SetBitmapParams(big));
    EXPECT_GE(b->InfoLength(), 124u + 1024u);
    const std::vector<uint8_t> rec = RecordOf(*b);
    // The pixel offset grows by the 84 bytes between a 40-byte and a 124-byte header: 2756 + 1024
    // + 84 = 3864.
    EXPECT_EQ(U32At(rec, 2592), 2756u + 1024 + 84);
}

// ---------------------------------------------------------------- geometry

TEST(BitmapGeometry, TransformsTheCornersAndCentre)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(24)), 1, 0, 2, 2));
    // The mirror line runs through the origin with direction (1, 2). The corner (1, 0) maps to 2 *
    // (1 / 5) * (1, 2) - (1, 0) = (-0.6, 0.8).
    b->Mirror(GPoint(0, 0), GPoint(1, 2));
    EXPECT_NEAR(b->adjust[0].x, -0.6, 1e-12);
    EXPECT_NEAR(b->adjust[0].y, 0.8, 1e-12);

    std::unique_ptr<GBitmap> v(PlacedBitmap(MakeBmp(Sample(24)), 1, 0, 2, 2));
    // A vertical line has no finite slope, so it gets its own case: x = 1 mirrored at x = 5 gives
    // 9.
    v->Mirror(GPoint(5, 0), GPoint(5, 7));
    EXPECT_DOUBLE_EQ(v->adjust[0].x, 9);
    EXPECT_DOUBLE_EQ(v->adjust[0].y, 0);

    std::unique_ptr<GBitmap> s(PlacedBitmap(MakeBmp(Sample(24)), 0, 0, 2, 2));
    s->Shear(GPoint(0, 0), 0.5, 0.5);
    EXPECT_DOUBLE_EQ(s->adjust[2].x, 3);
    // The y shear uses the x that has already been sheared: x is 2 + 0.5 * 2 = 3, then y is 2 +
    // 0.5 * 3 = 3.5. With the old x it would be 3.
    EXPECT_DOUBLE_EQ(s->adjust[2].y, 3.5);

    std::unique_ptr<GBitmap> r(PlacedBitmap(MakeBmp(Sample(24)), 0, 0, 2, 2));
    r->Rotate(GPoint(0, 0), kPi / 2);
    EXPECT_NEAR(r->adjust[1].x, 0, 1e-12);
    EXPECT_NEAR(r->adjust[1].y, 2, 1e-12);
    r->Scale(GPoint(0, 0), 2, 3);
    EXPECT_NEAR(r->adjust[1].y, 6, 1e-12);
    r->SetLock(1);
    // A locked bitmap ignores the move, so the corner stays at y = 6 and the bounds below are
    // those from before the lock.
    r->Move(5, 5, 0);
    EXPECT_NEAR(r->adjust[1].y, 6, 1e-12);
    GBox box;
    r->GetBoundRect(box);
    EXPECT_NEAR(box.min.x, -4, 1e-12);
    EXPECT_NEAR(box.max.y, 6, 1e-12);
}

TEST(BitmapGeometry, QueriesOfTheBox)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(24)), 0, 0, 100, 50));
    b->sweep_start_pos = 2;
    // The centre is equally far from all four corners, and such a tie keeps the current start
    // corner.
    b->SetStartNear(GPoint(50, 25));
    EXPECT_EQ(b->sweep_start_pos, 2u);
    b->SetStartNear(GPoint(100, 0));
    EXPECT_EQ(b->sweep_start_pos, 4u);

    // A point on the left edge counts as outside; one unit further in counts as inside.
    EXPECT_FALSE(b->Contains(GPoint(0, 20)));
    EXPECT_TRUE(b->Contains(GPoint(1, 20)));

    double tol = 5;
    uint32_t flags = 2;
    // The point is 3 and 4 away from the centre (50, 25), so its distance equals the tolerance. A
    // hit needs a smaller distance, and a miss clears the flags.
    EXPECT_EQ(b->HitTest(GPoint(53, 29), tol, flags, nullptr), 0);   // distance 5 exactly
    EXPECT_EQ(flags, 0u);
    flags = 2;
    GPoint near;
    EXPECT_EQ(b->HitTest(GPoint(52, 25), tol, flags, &near), 1);
    // A hit narrows the tolerance to the distance found, here 2, so a later candidate has to be
    // nearer to win.
    EXPECT_DOUBLE_EQ(tol, 2);
    EXPECT_EQ(flags, 2u);
    EXPECT_DOUBLE_EQ(near.x, 50);

    b->Rotate(GPoint(50, 25), kPi / 4);
    flags = 1;
    EXPECT_EQ(b->HitTest(GPoint(50, 25), tol, flags, nullptr), 1);
    flags = 1;
    GBox box;
    b->GetBoundRect(box);
    // After the turn by 45 degrees this point is inside the bounding box but outside the tilted
    // image, so testing the bounding box alone would wrongly report a hit.
    EXPECT_EQ(b->HitTest(GPoint(box.min.x + 3, box.min.y + 3), tol, flags, nullptr), 0);

    GPoint start, end;
    b->sweep_start_pos = 3;
    b->GetEndPoints(2, GPoint(), start, end);
    EXPECT_DOUBLE_EQ(start.x, box.max.x);
    EXPECT_DOUBLE_EQ(end.y, box.min.y);
    // In mode 1 the given point picks the start corner and the end is the corner diagonally
    // opposite, whatever sweep_start_pos says.
    b->GetEndPoints(1, GPoint(box.max.x, box.min.y), start, end);
    EXPECT_DOUBLE_EQ(start.x, box.max.x);
    EXPECT_DOUBLE_EQ(start.y, box.min.y);
    EXPECT_DOUBLE_EQ(end.x, box.min.x);
    EXPECT_DOUBLE_EQ(end.y, box.max.y);
}

TEST(BitmapObject, CopiesOwnTheirImage)
{
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(Sample(4)), 0, 0, 10, 10));
    b->invert = 1;
    b->sweep_start_pos = 3;
    std::unique_ptr<GGraph> c(b->Clone());
    GBitmap* copy = dynamic_cast<GBitmap*>(c.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->Pixels(), b->Pixels());
    EXPECT_EQ(RecordOf(*copy), RecordOf(*b));
    // Destroying the original before the last checks shows that the copy does not depend on it.
    b.reset();
    EXPECT_EQ(copy->invert, 1u);
    EXPECT_TRUE(copy->HasImage());
}
