// No-fit polygons of the 200 benchmark pieces: every ordered pair of pieces
// in every pair of quarter turns, as the engine's exact placer gets them (from
// the convolution, shared between turns and reversed pairs) on all cores;
// and a sample from the convolution and from Clipper's edge sweep, the slow
// reference, with the area the two disagree on.
#include "FilmPanels.h"
#include "bench/support/ProcessorTime.h"

#include "nesting/NestingUnits.h"
#include "nesting/NoFitPolygon.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Runs job(k) for k in [0, count) on the given number of threads; seconds.
template<typename Job>
double onThreads(std::size_t count, unsigned threads, const Job &job)
{
    std::atomic<std::size_t> next{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t k; (k = next.fetch_add(64)) < count;)
                for (std::size_t i = k; i < std::min(count, k + 64); ++i)
                    job(i);
        });
    for (std::thread &t : pool)
        t.join();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// User and system time of all threads so far.
} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::size_t sample = argc > 2 ? std::size_t(std::atoi(argv[2])) : 400;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const nesting::NestingRequest request = FilmPanels::request(FilmPanels::make(count), 1);

    // The searched rings the engine places with, closed and clockwise.
    std::vector<Path> rings, shapes;
    std::vector<nesting::StripPlacer::ShapeTurn> turns;
    std::size_t vertices = 0;
    for (std::size_t p = 0; p < request.pieces.size(); ++p)
        for (const nesting::PieceTurn &t : nesting::pieceTurns(request.pieces[p], nesting::toEngineUnits(request.width))) {
            vertices += t.searched.size();
            rings.push_back(t.searched);
            shapes.push_back(nesting::closedClockwise(t.searched));
            turns.push_back({int(p), int(std::lround(t.angle / (kPi / 2))) & 3});
        }
    const std::size_t n = shapes.size(), pairs = n * n;
    std::printf("%d pieces, %zu shapes (pieces x quarter turns that fit), %.1f vertices per shape, %u threads\n", count, n,
                double(vertices) / double(n), threads);

    const nesting::StripPlacer placer(rings, false, nesting::toEngineUnits(request.width), turns);
    std::vector<std::size_t> sizes(pairs, 0);
    const double cpu0 = processCpuSeconds();
    const double all = onThreads(pairs, threads, [&](std::size_t k) { sizes[k] = placer.prepareNoFitPolygon(int(k / n), int(k % n)); });
    const double cpu = processCpuSeconds() - cpu0;
    std::size_t total = 0;
    for (std::size_t v : sizes)
        total += v;
    std::printf("all %zu ordered pairs in all quarter turns: %.2f s on %u threads (%zu computed, the rest turned or reflected); "
                "%.0f vertices per no-fit polygon; %.2f s of processor time (%.2f s on %u free cores)\n",
                pairs, all, threads, std::size_t(count) * std::size_t(count + 1) / 2 * 4, double(total) / double(pairs), cpu,
                cpu / threads, threads);

    // The sample, spread over all pairs, on one thread each way.
    std::vector<Paths> fast(sample), swept(sample);
    const std::size_t stride = std::max<std::size_t>(1, pairs / std::max<std::size_t>(1, sample));
    auto pairOf = [&](std::size_t i) { return (i * stride + i / 7) % pairs; };
    const double tFast = onThreads(sample, 1, [&](std::size_t i) {
        const std::size_t k = pairOf(i);
        fast[i] = nesting::computeNoFitPolygon(shapes[k / n], shapes[k % n]);
    });
    const double tSwept = onThreads(sample, 1, [&](std::size_t i) {
        const std::size_t k = pairOf(i);
        swept[i] = nesting::sweptNoFitPolygon(shapes[k / n], shapes[k % n]);
    });
    double worst = 0.0;
    std::size_t ringsDiffer = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        worst = std::max(worst, nesting::clippedArea(fast[i], swept[i], ClipperLib::ctXor) / std::max(1.0, nesting::regionArea(swept[i])));
        ringsDiffer += fast[i].size() != swept[i].size();
    }
    std::printf("sample of %zu pairs on one thread: convolution %.3f ms per pair, edge sweep %.3f ms per pair (%.0fx); "
                "largest symmetric difference %.2e of the area, ring counts differ in %zu\n",
                sample, tFast * 1e3 / double(sample), tSwept * 1e3 / double(sample), tSwept / std::max(1e-12, tFast), worst,
                ringsDiffer);
    return 0;
}
