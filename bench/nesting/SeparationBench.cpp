// The overlap separator alone on the 200 vehicle-film pieces, a fixed amount
// of work: from a first layout, the strip shortened at a random cut again and
// again and separated with a fixed seed, as the engine's shortening does.
// Prints the moves and separations a second of processor time (the median
// of the runs) and a digest of every layout reached: equal digests from two
// builds show that they compute the same layouts, so that only their speed
// differs.
//
// bench_separation [separations [runs [count]]]
#include "FilmPanels.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/ProcessorTime.h"

#include "nesting/NestingUnits.h"
#include "nesting/OverlapSeparator.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>


using Clock = std::chrono::steady_clock;
using ClipperLib::cInt;
using ClipperLib::IntRect;
using nesting::OverlapSeparator;
using nesting::StripPlacer;

namespace {

// Folds 64-bit values into one hash, lowest byte first by shifting, so the host's byte order does
// not matter. The order of the values does: the same layouts added in another sequence give
// another digest.
struct Digest
{
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v)
    {
        for (int k = 0; k < 8; ++k) {
            h ^= (v >> (8 * k)) & 0xff;
            h *= 1099511628211ull;
        }
    }
};

struct Run
{
    // Wall time and processor time of the loop in shorten(); only the processor time goes into the
    // rates and the median.
    double seconds = 0.0, cpu = 0.0;
    std::uint64_t moves = 0, digest = 0;
    int separated = 0;
};

// The same cuts and the same separator seed every run.
Run shorten(const StripPlacer &placer, const std::vector<std::vector<int>> &choices, const std::vector<IntRect> &boxes,
            const std::vector<IntRect> &extents, cInt width, const OverlapSeparator::Layout &start, int separations)
{
    // Built before the clocks start, so its set-up is not timed. A new separator for each call
    // also lets its move count start afresh.
    OverlapSeparator separator(placer, choices, boxes, extents, width, 12345u);
    std::mt19937 rng(777u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    OverlapSeparator::Layout current = start;
    cInt length = separator.usedLength(current);
    Digest digest;
    Run run;
    // Nothing stops a separation early on time, which would make the layouts depend on the
    // machine's speed.
    const auto never = [] { return false; };
    const Clock::time_point t0 = Clock::now();
    const double cpu0 = processCpuSeconds();
    for (int k = 0; k < separations; ++k) {
        // Each step takes 0.2 % off the length, at least one unit: 1,000,000 units lose 2,000.
        const cInt cut = std::max<cInt>(1, cInt(0.002 * double(length)));
        const cInt split = cInt(unit(rng) * double(length));
        OverlapSeparator::Layout trial = current;
        for (StripPlacer::Placed &p : trial) {
            const IntRect &e = extents[std::size_t(p.shape)];
            // A piece moves left by the cut when the middle of its extents lies beyond the split.
            // With extents 0 to 400 placed at X = 1000 the middle is 1200, so a split at 1100
            // moves it and one at 1300 does not. This pushes pieces near the split into each
            // other, and the separator has to resolve that.
            if (p.at.X + (e.left + e.right) / 2 > split)
                p.at.X -= cut;
        }
        const bool ok = separator.separate(trial, length - cut, 100, never);
        // Failed trials go into the digest too, so two builds must agree on the layouts they give
        // up on as well as on those they keep.
        digest.add(ok ? 1 : 0);
        // Coordinates may be negative; the cast to unsigned wraps in a defined way, so equal
        // positions still add equal values.
        for (const StripPlacer::Placed &p : trial) {
            digest.add(std::uint64_t(p.shape));
            digest.add(std::uint64_t(p.at.X));
            digest.add(std::uint64_t(p.at.Y));
        }
        // Only a success becomes the next starting point, with its length measured anew. After a
        // failure the layout and length stay, but the generator has moved on, so the next round
        // tries another split.
        if (ok) {
            ++run.separated;
            current = trial;
            length = separator.usedLength(current);
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.cpu = processCpuSeconds() - cpu0;
    run.moves = separator.moves();
    run.digest = digest.h;
    return run;
}

} // namespace

// Prepares the shapes and one first layout, then repeats shorten() from that same layout, so that
// the runs differ only in what the shared placer already holds.
int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number, so the lower bounds here also catch bad
    // arguments.
    const int separations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int count = argc > 3 ? std::max(2, std::atoi(argv[3])) : 200;
    const nesting::NestingRequest request = FilmPanels::request(FilmPanels::make(count), 1);
    const cInt width = nesting::toEngineUnits(request.width);

    // shapes, turns, extents and, later, boxes share one index, a piece in one turn; choices[p]
    // lists the indices that belong to piece p. Entries must be added to all of them together.
    std::vector<ClipperLib::Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    std::vector<IntRect> extents;
    std::vector<std::vector<int>> choices;
    std::vector<double> areas;
    for (std::size_t p = 0; p < request.pieces.size(); ++p) {
        choices.emplace_back();
        for (const nesting::PieceTurn &t : nesting::pieceTurns(request.pieces[p], width)) {
            choices.back().push_back(int(shapes.size()));
            extents.push_back(nesting::boundsOf(t.outline));
            // The angle in radians becomes a count of quarter turns from 0 to 3; rounding absorbs
            // floating-point error and the mask wraps a full turn, 4, to 0.
            turns.push_back({int(p), int(std::lround(t.angle / (kPi / 2))) & 3});
            shapes.push_back(t.searched);
        }
        // Turning keeps the area, so the first turn stands for the piece; this needs at least one
        // turn that fits. Clipper's area is signed by the ring's direction, hence the absolute
        // value.
        areas.push_back(std::fabs(ClipperLib::Area(shapes[std::size_t(choices.back().front())])));
    }
    std::vector<IntRect> boxes;
    for (const ClipperLib::Path &s : shapes)
        boxes.push_back(nesting::boundsOf(s));
    const StripPlacer placer(shapes, false, width, turns, extents);

    // The first layout: the largest pieces first.
    std::vector<std::size_t> order(choices.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Stable, so pieces of equal area keep their input order and the first layout does not depend
    // on the library's sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    std::vector<std::vector<int>> ordered;
    for (std::size_t i : order)
        ordered.push_back(choices[i]);
    std::vector<StripPlacer::Placed> placed;
    if (!placer.place(ordered, placed, [] { return false; })) {
        std::fprintf(stderr, "the first layout failed\n");
        return 1;
    }
    OverlapSeparator::Layout start(choices.size());
    // The placements follow the sorted order, while the separator's layout is indexed by piece as
    // choices is: if order[0] is 7, placed[0] goes to start[7].
    for (std::size_t k = 0; k < order.size(); ++k)
        start[order[k]] = placed[k];

    std::printf("%d pieces, %d separations a run, %d runs; load %s\n", count, separations, runs, loadAverage().c_str());
    // The first run meets most no-fit polygons and depth fields for the
    // first time: reported apart.
    std::vector<double> seconds;
    // Run 0 comes on top of the requested runs and stays out of the median. Every run has the same
    // start and seeds, so a digest that changes between them means the result depends on state
    // kept in the placer.
    for (int r = 0; r <= runs; ++r) {
        const Run run = shorten(placer, choices, boxes, extents, width, start, separations);
        std::printf("%s %2d  %6.2f s (cpu %6.2f s)  %9llu moves  %8.0f moves/cpu s  %6.2f separations/cpu s  %d separated  digest "
                    "%016llx  load %s\n",
                    r == 0 ? "first" : "run  ", r, run.seconds, run.cpu, (unsigned long long)run.moves, double(run.moves) / run.cpu,
                    double(separations) / run.cpu, run.separated, (unsigned long long)run.digest, loadAverage().c_str());
        if (r > 0)
            seconds.push_back(run.cpu);
    }
    std::sort(seconds.begin(), seconds.end());
    // At least one timed run is certain, as runs is clamped to 1 or more. An even count takes the
    // mean of the middle two: 1.0, 1.2, 1.4 and 2.0 s give 1.3 s.
    const double median = seconds.size() % 2 ? seconds[seconds.size() / 2]
                                             : 0.5 * (seconds[seconds.size() / 2 - 1] + seconds[seconds.size() / 2]);
    std::printf("median %.3f cpu s, %.2f separations/cpu s; load %s\n", median, double(separations) / median, loadAverage().c_str());
    return 0;
}
