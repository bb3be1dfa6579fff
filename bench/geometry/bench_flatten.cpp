// Flattens 100,000 generated paths of mixed lines, cubic and quadratic
// curves with an explicit tolerance and prints the time taken.
//   bench_flatten [paths] [tolerance]
#include "geometry/CSVGUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so the division by pathCount at the
    // end has a divisor above zero.
    const int pathCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const double tolerance = argc > 2 ? std::atof(argv[2]) : 0.05;

    // The fixed seed gives the same paths on each run of one build, so times can be compared.
    // Adding, removing or reordering a draw below changes the paths after it and with them the
    // workload.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> coord(0.0, 500.0);
    std::uniform_real_distribution<double> step(-40.0, 40.0);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> length(4, 24);

    std::vector<QPainterPath> paths;
    paths.reserve(pathCount);
    long long segments = 0;
    for (int i = 0; i < pathCount; ++i) {
        QPointF p(coord(rng), coord(rng));
        QPainterPath path(p);
        const int n = length(rng);
        for (int s = 0; s < n; ++s) {
            const QPointF next = p + QPointF(step(rng), step(rng));
            switch (kind(rng)) {
            case 0:
                path.lineTo(next);
                break;
            case 1:
                path.cubicTo(p + QPointF(step(rng), step(rng)), next + QPointF(step(rng), step(rng)), next);
                break;
            default:
                path.quadTo(p + QPointF(step(rng), step(rng)), next);
                break;
            }
            p = next;
        }
        // Paths 0, 3, 6 and so on are closed, so both open and closed outlines are flattened. The
        // closing edge is not counted in segments.
        if (i % 3 == 0)
            path.closeSubpath();
        paths.push_back(path);
        segments += n;
    }

    const QTransform identity;
    long long points = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const QPainterPath &path : paths) {
        // The summed sizes are printed below, so the flattening has a result that is used, and a
        // change in the point count shows beside the time.
        for (const QPolygonF &polygon : CSVGUtils::flattenPath(path, identity, tolerance))
            points += polygon.size();
    }
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();

    // For example, 250 ms over 100,000 paths is 250 * 1000 / 100,000 = 2.5 us per path.
    std::printf("flattenPath: %d paths, %lld segments, tolerance %g -> %lld points in %.1f ms "
                "(%.2f us per path)\n",
                pathCount, segments, tolerance, points, ms, ms * 1000.0 / pathCount);
    return 0;
}
