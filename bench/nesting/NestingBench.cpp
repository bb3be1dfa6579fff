// Our nesting engine on 200 vehicle-film pieces: utilisation, used length,
// wall time, overlapping pairs, pieces placed and the time Stop takes, at
// budgets of 10 s and 60 s. The baselines run in bench_nesting_baselines.
#include "FilmPanels.h"

#include "nesting/NestingEngine.h"
#include "nesting/PlacementCheck.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string svg = argc > 2 ? argv[2] : "/tmp/nesting-pieces.svg";
    const auto pieces = FilmPanels::make(count);
    FilmPanels::writeSvg(pieces, svg);
    std::printf("%d pieces written to %s; W %.0f mm, spacing %.0f mm, quarter turns, %u threads\n", count, svg.c_str(),
                FilmPanels::kWidth, FilmPanels::kSpacing, std::thread::hardware_concurrency());
    std::printf("%-22s %8s %12s %8s %8s %9s %7s %9s\n", "run", "util %", "length mm", "wall s", "threads", "overlaps", "placed", "stop ms");
    for (double budget : {10.0, 60.0}) {
        const nesting::NestingRequest request = FilmPanels::request(pieces, budget);
        nesting::NestingEngine engine;
        const auto t0 = Clock::now();
        if (!engine.start(request)) {
            std::printf("ours %.0f s: refused\n", budget);
            continue;
        }
        const auto first = Clock::now();
        while (engine.bestSerial() == 0 && Clock::now() - t0 < std::chrono::duration<double>(budget))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double firstSeconds = std::chrono::duration<double>(Clock::now() - first).count();
        std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget - 0.05)));
        const auto s0 = Clock::now();
        engine.stop();
        const auto s1 = Clock::now();
        const nesting::NestingResult best = engine.best();
        const nesting::PlacementCheckReport report = nesting::checkPlacement(request, best);
        char name[64];
        std::snprintf(name, sizeof name, "ours, %.0f s budget", budget);
        std::printf("%-22s %8.2f %12.1f %8.2f %8u %9d %7zu %9.1f\n", name, best.efficiency * 100, best.usedLength,
                    std::chrono::duration<double>(s1 - t0).count(), std::thread::hardware_concurrency(),
                    report.overlappingPairs, best.placements.size(), std::chrono::duration<double, std::milli>(s1 - s0).count());
        std::printf("  first result after %.2f s, %llu layouts tried\n", firstSeconds, (unsigned long long)engine.evaluations());
    }
    return 0;
}
