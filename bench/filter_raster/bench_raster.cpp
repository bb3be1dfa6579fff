// Halftone modes, two-level diffusion and the ascent ramp on a grey ramp raster, one
// thread. Optional argument: the raster's side in pixels (default 10000).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/raster/GBitmap.h"

namespace {
// Runs one GBitmap over the same horizontal grey ramp with each halftone mode, then with
// DiffuseTwoLevel and GrowRamp, printing the time and peak memory of each step. Halftone reads
// ramp and writes out; the other two work in place on out, so ramp is copied there first, outside
// the clock.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The peak never falls, so a step's figure rises only if it needs more than those before it.
long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}
} // namespace

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (n < 8 || n > 40000) {
        std::fprintf(stderr, "side must be 8 to 40000\n");
        return 1;
    }
    const int64_t stride = RasterStride(n);
    const size_t bytes = size_t(stride) * size_t(n);
    std::vector<uint8_t> ramp(bytes), out(bytes);
    // Maps x to 0 to 255 across the width: at n = 10000, x = 5000 gives 128 and x = 9999 gives
    // 255. Rows are stride bytes apart.
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            ramp[size_t(y * stride + x)] = uint8_t(int64_t(x) * 256 / n);
    std::printf("raster %d x %d (%.0f MB each), peak after setup %ld MB\n", n, n, bytes / 1e6, PeakMb());

    GBitmap b;
    b.nThreshold = 127;
    const char* names[] = {"Floyd-Steinberg", "ordered 4x4", "Burkes", "Stucki", "Jarvis-Judice-Ninke", "Sierra",
                           "Stevenson-Arce", "ordered T7", "ordered 8x8", "ordered 16x16", "block screen",
                           "threshold"};
    // The mode number is also the index into names, so the two must stay in step.
    for (uint32_t mode : {1u, 7u, 8u, 9u, 10u, 11u, 0u, 2u, 3u, 4u, 5u, 6u}) {
        b.DotAlgorithm = mode;
        const auto t0 = std::chrono::steady_clock::now();
        b.Halftone(ramp.data(), out.data(), n, n);
        std::printf("mode %2u %-20s %7.3f s  peak %ld MB\n", mode, names[mode], Seconds(t0), PeakMb());
    }
    {
        std::memcpy(out.data(), ramp.data(), bytes);
        const auto t0 = std::chrono::steady_clock::now();
        b.DiffuseTwoLevel(out.data(), n, n);
        std::printf("two-level diffusion          %7.3f s  peak %ld MB\n", Seconds(t0), PeakMb());
    }
    {
        // At 2540 lines per inch a pixel is 10 micrometres, so an ascent of 3000 spans the 300
        // rings printed below.
        b.gray_level = 2;
        b.ascent = 3000;
        b.sweep_prec = 2540;
        std::memcpy(out.data(), ramp.data(), bytes);
        // Prepares the reduced raster GrowRamp works on, before the clock starts.
        b.ReduceLevels(out.data(), n, n);
        const auto t0 = std::chrono::steady_clock::now();
        b.GrowRamp(out.data(), n, n);
        std::printf("ascent ramp, 300 rings       %7.3f s  peak %ld MB\n", Seconds(t0), PeakMb());
    }
    return 0;
}
