// libFuzzer entry point for raster images. The first byte chooses:
//   even: the rest is a FLAT stream read with the bitmap record known, then written;
//   odd:  the rest is a BMP file, loaded, placed small and exploded, traced and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/raster/GBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    RegisterRasterClasses();
    std::vector<uint8_t> in(data + 1, data + size);
    if ((data[0] & 1) == 0) {
        GDomain d;
        const uint8_t* p = in.empty() ? nullptr : in.data();
        d.ReadFlat(&p, uint32_t(in.size()));
        uint8_t* out = nullptr;
        if (d.WriteFlat(&out) == FLAT_OK)
            std::free(out);
        return 0;
    }
    GBitmap b;
    if (!b.LoadBmp(in.data(), in.size()))
        return 0;
    b.SetLayerId(0);
    const double w = 254.0 * (1 + data[0] % 32), h = 254.0 * (1 + (data[0] >> 3) % 16);
    b.adjust[0] = GPoint(0, 0);
    b.adjust[1] = GPoint(w, h / 3);
    b.adjust[2] = GPoint(w, h);
    b.adjust[3] = GPoint(0, h * 2 / 3);
    b.center = GPoint(w / 2, h / 2);
    b.interval_x = b.interval_y = 100;
    b.lattice = data[0] >> 7;
    b.DotAlgorithm = (data[0] >> 1) % 13;
    b.bSmooth = (data[0] >> 2) & 1;
    GGroup g;
    for (ExplodeMode mask : {ExplodeMode::Lines, ExplodeMode::Exact, ExplodeMode::Grey})
        b.Explode(&g, nullptr, mask);
    const int32_t rect[4] = {-8, -8, 8, 8};
    b.TraceOutlines(&g, 0.7, 0.4, 2, 1.0, rect);
    drawfilter::platform::RecordingDrawContext dc(64, 64);
    b.DrawPreview(1000, &dc, 0, 0, 64, 64);
    size_t len = 0;
    if (b.SaveBmp(nullptr, len) && len < (1u << 24)) {
        std::vector<uint8_t> out(len);
        b.SaveBmp(out.data(), len);
    }
    return 0;
}
