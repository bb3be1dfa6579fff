/*
 * Builds in-memory BMP images, and the bitmaps, rasters, files and commands the raster tests work
 * with. An image starts as a BmpLayout, becomes bytes in MakeBmp, and PlacedBitmap loads those
 * bytes into a GBitmap and sets its corners and centre. WriteFile and ReadFile move whole byte
 * vectors to and from disk, at paths a test can get from TempPath, and Run starts outside programs
 * that can work on them.
 */
#include "RasterTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace rastertest {

namespace {
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(&v[at], &x, 2); }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }
} // namespace

std::vector<uint8_t> MakeBmp(const BmpLayout& s)
{
    const uint32_t entries = s.bits <= 8 ? (s.usedColours ? s.usedColours : (1u << s.bits)) : 0;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits give (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const size_t row = ((size_t(s.bits) * s.width + 31) / 32) * 4;
    const size_t offset = 54 + 4 * entries, total = offset + row * s.height;
    std::vector<uint8_t> v(total, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, uint32_t(total));
    Put32(v, 10, uint32_t(offset));
    Put32(v, 14, 40);
    Put32(v, 18, uint32_t(s.width));
    // A negative height marks the rows as stored top first. The pixel loop below does not change
    // with it, since pixel(x, y) is already asked in stored order.
    Put32(v, 22, uint32_t(s.topDown ? -s.height : s.height));
    Put16(v, 26, 1);
    Put16(v, 28, uint16_t(s.bits));
    Put32(v, 34, uint32_t(row * s.height));
    Put32(v, 46, s.usedColours);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t c = i < s.palette.size() ? s.palette[i] : (i * 0x010101u) & 0xFFFFFF;
        v[54 + 4 * i] = uint8_t(c);
        v[55 + 4 * i] = uint8_t(c >> 8);
        v[56 + 4 * i] = uint8_t(c >> 16);
    }
    for (int y = 0; y < s.height; ++y) {
        uint8_t* r = &v[offset + row * y];
        for (int x = 0; x < s.width; ++x) {
            const uint32_t p = s.pixel ? s.pixel(x, y) : 0;
            switch (s.bits) {
            // The 1-bit and 4-bit cases OR into the byte, which works because the buffer starts
            // zeroed. The leftmost pixel takes the highest bits: x = 9 sets 0x40 in byte 1.
            case 1: if (p & 1) r[x / 8] |= uint8_t(0x80 >> (x % 8)); break;
            case 4: r[x / 2] |= uint8_t((x % 2) ? (p & 15) : ((p & 15) << 4)); break;
            case 8: r[x] = uint8_t(p); break;
            case 16: r[2 * x] = uint8_t(p); r[2 * x + 1] = uint8_t(p >> 8); break;
            case 24: r[3 * x] = uint8_t(p); r[3 * x + 1] = uint8_t(p >> 8); r[3 * x + 2] = uint8_t(p >> 16); break;
            case 32: r[4 * x] = uint8_t(p); r[4 * x + 1] = uint8_t(p >> 8); r[4 * x + 2] = uint8_t(p >> 16); break;
            }
        }
    }
    return v;
}

std::vector<uint8_t> GreyBandsBmp(int width, int height, const std::vector<uint8_t>& bands)
{
    BmpLayout s;
    s.bits = 8;
    s.width = width;
    s.height = height;
    // Integer division spreads the bands over the width: with 4 bands and width 10, columns 0-2,
    // 3-4, 5-7 and 8-9 show bands 0 to 3.
    s.pixel = [&](int x, int) { return uint32_t(bands[size_t(x) * bands.size() / size_t(width)]); };
    return MakeBmp(s);
}

GBitmap* PlacedBitmap(const std::vector<uint8_t>& bmp, double x0, double y0, double x1, double y1)
{
    GBitmap* b = new GBitmap();
    // The caller owns the result, and gets null when the bytes do not load.
    if (!b->LoadBmp(bmp.data(), bmp.size())) {
        delete b;
        return nullptr;
    }
    b->SetLayerId(0);
    b->adjust[0] = GPoint(x0, y0, 0, 0);
    b->adjust[1] = GPoint(x1, y0, 0, 0);
    b->adjust[2] = GPoint(x1, y1, 0, 0);
    b->adjust[3] = GPoint(x0, y1, 0, 0);
    b->center = GPoint((x0 + x1) / 2, (y0 + y1) / 2, 0, 0);
    return b;
}

std::vector<uint8_t> RecordOf(GBitmap& b)
{
    std::vector<uint8_t> r(b.WriteFlat(0, nullptr));
    if (!r.empty())
        b.WriteFlat(uint32_t(r.size()), r.data());
    return r;
}

std::string TempPath(const std::string& name)
{
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::filesystem::temp_directory_path().string() + "/filter_raster_" +
                      std::to_string(::getpid()) + "_" + (t ? t->name() : "x");
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int Run(const std::string& command, std::string* out)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    // The pipe is drained even without out, so the command can finish writing before pclose waits
    // for it.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        if (out)
            out->append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool HaveTool(const std::string& path) { return std::filesystem::exists(path); }

// Any padding at the end of a row holds fill too, because bytes covers stride * height.
Raster::Raster(int32_t width, int32_t height, uint8_t fill)
    : w(width), h(height), stride(RasterStride(width)), bytes(size_t(RasterStride(width) * height), fill)
{
}

} // namespace rastertest
