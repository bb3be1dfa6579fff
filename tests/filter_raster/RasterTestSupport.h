#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filter/raster/GBitmap.h"

namespace rastertest {

// A BMP file image. pixel(x, y) gives the stored value of image pixel (x, y) (an index
// for palette images, 0xRRGGBB for 24/32 bits, a 5-5-5 word for 16 bits), y counted in
// stored row order. usedColours 0 writes the full table.
struct BmpLayout {
    int bits = 24;
    int width = 1;
    int height = 1;
    bool topDown = false;
    uint32_t usedColours = 0;
    std::vector<uint32_t> palette;   // 0xRRGGBB
    std::function<uint32_t(int, int)> pixel;
};
std::vector<uint8_t> MakeBmp(const BmpLayout& layout);

// A grey-ramp 8-bit BMP of flat vertical bands.
std::vector<uint8_t> GreyBandsBmp(int width, int height, const std::vector<uint8_t>& bands);

// A bitmap holding the image, placed axis-parallel on [x0, x1] x [y0, y1].
GBitmap* PlacedBitmap(const std::vector<uint8_t>& bmp, double x0, double y0, double x1, double y1);

std::vector<uint8_t> RecordOf(GBitmap& b);

// Files under a per-test temporary folder.
std::string TempPath(const std::string& name);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// Runs a command; returns its exit status and fills out with its standard output.
int Run(const std::string& command, std::string* out = nullptr);
bool HaveTool(const std::string& path);

// An 8-bit raster with stride rows.
struct Raster {
    int32_t w, h;
    int64_t stride;
    std::vector<uint8_t> bytes;
    Raster(int32_t width, int32_t height, uint8_t fill);
    uint8_t& at(int32_t x, int32_t y) { return bytes[size_t(y * stride + x)]; }
    uint8_t at(int32_t x, int32_t y) const { return bytes[size_t(y * stride + x)]; }
    uint8_t* data() { return bytes.data(); }
};

} // namespace rastertest
