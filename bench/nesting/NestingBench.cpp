// Our nesting engine on 200 vehicle-film pieces: utilisation, used length,
// wall time, overlapping pairs, pieces placed and the time Stop takes, at
// budgets of 10 s and 60 s, with the time and utilisation of each better
// result of the first seconds and the machine's load before and after. The
// threads are the cores this process may use (taskset). The baselines run in
// bench_nesting_baselines.
//
// bench_nesting [count [svg [budgets [threads]]]]: budgets as "10,60" (the
// default); threads 0 (the default) for one per usable core.
// bench_nesting --esicup DIR SECONDS [RUNS [OUTDIR [THREADS]]]: the public
// strip-packing instances instead (EsicupBench.h).
#include "EsicupBench.h"
#include "BenchSeed.h"
#include "FilmPanels.h"
#include "bench/support/LoadAverage.h"

#include "nesting/NestingEngine.h"
#include "nesting/PlacementCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>


using Clock = std::chrono::steady_clock;

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && std::string(argv[1]) == "--esicup") {
        if (argc < 4) {
            std::fprintf(stderr, "usage: %s --esicup DIR SECONDS [RUNS [OUTDIR [THREADS]]]\n", argv[0]);
            return 2;
        }
        return runEsicup(argv[2], std::atof(argv[3]), argc > 4 ? std::atoi(argv[4]) : 1,
                         argc > 5 ? argv[5] : "/tmp/esicup-bench", argc > 6 ? std::atoi(argv[6]) : 0);
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string svg = argc > 2 ? argv[2] : "/tmp/nesting-pieces.svg";
    std::vector<double> budgets;
    for (const char *b = argc > 3 ? argv[3] : "10,60"; *b;) {
        char *end = nullptr;
        const double v = std::strtod(b, &end);
        if (end == b)
            break;
        if (v > 0)
            budgets.push_back(v);
        b = *end == ',' ? end + 1 : end;
    }
    const int threads = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
    const auto pieces = FilmPanels::make(count);
    FilmPanels::writeSvg(pieces, svg);
    const unsigned cores = threads > 0 ? unsigned(threads) : nesting::NestingEngine::usableCores();
    std::printf("%d pieces written to %s; W %.0f mm, spacing %.0f mm, quarter turns, %u threads, %u usable cores of %u; load %s\n", count,
                svg.c_str(), FilmPanels::kWidth, FilmPanels::kSpacing, cores, nesting::NestingEngine::usableCores(), std::thread::hardware_concurrency(),
                loadAverage().c_str());
    std::printf("seed %llu (NEST_SEED)\n", (unsigned long long)benchSeed());
    std::printf("%-22s %8s %12s %8s %8s %9s %7s %9s\n", "run", "util %", "length mm", "wall s", "threads", "overlaps", "placed", "stop ms");
    for (double budget : budgets) {
        nesting::NestingRequest request = FilmPanels::request(pieces, budget, threads);
        request.seed = benchSeed();
        nesting::NestingEngine engine;
        const auto t0 = Clock::now();
        if (!engine.start(request)) {
            std::printf("ours %.0f s: refused\n", budget);
            continue;
        }
        const auto first = Clock::now();
        const double startSeconds = std::chrono::duration<double>(first - t0).count();
        while (engine.bestSerial() == 0 && Clock::now() - t0 < std::chrono::duration<double>(budget))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double firstSeconds = std::chrono::duration<double>(Clock::now() - first).count();
        // Each better result of the first 10 s, from the start, as a user
        // watching would see it (the first one included).
        std::string better;
        std::uint64_t seen = 0;
        if (engine.bestSerial() != 0) {
            seen = engine.bestSerial();
            char step[48];
            std::snprintf(step, sizeof step, "%.2f s %.2f %%", startSeconds + firstSeconds, engine.best().efficiency * 100);
            better = step;
        }
        const auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget - 0.05));
        // The best at each eighth of the budget: how fast the threads
        // together shorten it, beyond the first 10 s.
        std::string eighths;
        int eighthsSeen = 0;
        while (Clock::now() < end) {
            const std::uint64_t serial = engine.bestSerial();
            const double at = std::chrono::duration<double>(Clock::now() - t0).count();
            if (at >= budget * (eighthsSeen + 1) / 8.0 && eighthsSeen < 7) {
                ++eighthsSeen;
                char mark[32];
                std::snprintf(mark, sizeof mark, "%s%.2f", eighths.empty() ? "" : " ", engine.best().efficiency * 100);
                eighths += mark;
            }
            if (serial != seen && at < 10.0) {
                seen = serial;
                char step[48];
                std::snprintf(step, sizeof step, "%s%.2f s %.2f %%", better.empty() ? "" : ", ", at, engine.best().efficiency * 100);
                better += step;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto s0 = Clock::now();
        engine.stop();
        const auto s1 = Clock::now();
        const nesting::NestingResult best = engine.best();
        const nesting::PlacementCheckReport report = nesting::checkPlacement(request, best);
        char name[64];
        std::snprintf(name, sizeof name, "ours, %.0f s budget", budget);
        std::printf("%-22s %8.2f %12.1f %8.2f %8u %9d %7zu %9.1f\n", name, best.efficiency * 100, best.usedLength,
                    std::chrono::duration<double>(s1 - t0).count(), cores,
                    report.overlappingPairs, best.placements.size(), std::chrono::duration<double, std::milli>(s1 - s0).count());
        const double wall = std::chrono::duration<double>(s1 - t0).count();
        std::printf("  start took %.2f s, first result %.2f s after it, %llu layouts tried; better results in the first 10 s: %s\n",
                    startSeconds, firstSeconds, (unsigned long long)engine.evaluations(), better.c_str());
        std::printf("  best at each eighth of the budget: %s %.2f %%\n", eighths.c_str(), best.efficiency * 100);
        std::printf("  shortening: %.1f separations a second, %llu shorter layouts, %.0f pieces moved a second\n",
                    double(engine.separations()) / wall, (unsigned long long)engine.shortenings(), double(engine.pieceMoves()) / wall);
    }
    std::printf("load at the end %s\n", loadAverage().c_str());
    return 0;
}
