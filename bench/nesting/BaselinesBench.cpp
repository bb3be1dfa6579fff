// libnest2d's own runs on the same 200 pieces: its default nest() (NfpPlacer,
// FirstFitSelection, default configuration) on the real outlines and on
// their convex hulls, and a bottom-left baseline (BottomLeftPlacer, pieces by
// decreasing area). A program of its own, so that its runs take their time alone.
#include "FilmPieces.h"

#include "nesting/NestingUnits.h"
#include "nesting/PlacementCheck.h"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;
using libnest2d::Item;

namespace {

ClipperLib::Path contour(const nesting::NestPiece &piece, bool hull)
{
    ClipperLib::Path p;
    for (const auto &v : piece.outline)
        p.emplace_back(nesting::toEngineUnits(v.x), nesting::toEngineUnits(v.y));
    if (hull) {
        libnest2d::PolygonImpl poly;
        poly.Contour = p;
        p = libnest2d::shapelike::convexHull(poly).Contour;
    }
    if (!p.empty() && !(p.front() == p.back()))
        p.push_back(p.front());
    if (ClipperLib::Orientation(p))
        ClipperLib::ReversePath(p);
    return p;
}

void report(const char *name, const nesting::NestingRequest &request, std::vector<Item> &items, double seconds)
{
    // Checked by the pieces' own (grown) outlines, placed as libnest2d placed them.
    std::vector<nesting::PlacedOutline> placed;
    std::size_t count = 0;
    ClipperLib::cInt right = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].binId() != 0) {
            placed.push_back({});
            continue;
        }
        ++count;
        ClipperLib::Path p = contour(request.pieces[i], false);
        libnest2d::PolygonImpl poly;
        poly.Contour = p;
        libnest2d::shapelike::rotate(poly, items[i].rotation());
        libnest2d::shapelike::translate(poly, items[i].translation());
        for (const auto &v : poly.Contour)
            right = std::max(right, v.X);
        placed.push_back({poly.Contour, nesting::overlapGuard(poly.Contour)});
    }
    const auto check = nesting::checkPlacement(placed, nesting::toEngineUnits(request.width));
    double area = 0;
    for (const auto &p : request.pieces)
        area += p.area;
    const double length = nesting::fromEngineUnits(double(right));
    std::printf("%-26s %8.2f %12.1f %8.2f %8u %9d %7zu%s\n", name, length > 0 ? 100 * area / (request.width * length) : 0.0, length,
                seconds, std::thread::hardware_concurrency(), check.overlappingPairs, count,
                check.overlappingPairs || count < items.size() ? "  failed" : "");
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    // "bottom-left": that baseline alone (libnest2d's nest() takes very long).
    const bool bottomLeftOnly = argc > 2 && std::string(argv[2]) == "bottom-left";
    const auto pieces = FilmPieces::make(count);
    const nesting::NestingRequest request = FilmPieces::request(pieces, 1);
    double length = 0;
    for (const auto &p : request.pieces)
        for (const auto &v : p.outline)
            length = std::max({length, v.x, v.y});
    length *= double(request.pieces.size());
    // The material from its corner: libnest2d's Box(w, h) is centred on the origin.
    const libnest2d::Box bin({0, 0}, {nesting::toEngineUnits(length), nesting::toEngineUnits(request.width)});
    std::printf("%-26s %8s %12s %8s %8s %9s %7s\n", "run", "util %", "length mm", "wall s", "threads", "overlaps", "placed");

    for (bool hull : {false, true}) {
        if (bottomLeftOnly)
            break;
        std::vector<Item> items;
        for (const auto &p : request.pieces)
            items.emplace_back(contour(p, hull));
        const auto t0 = Clock::now();
        libnest2d::nest(items, bin);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        report(hull ? "libnest2d nest(), hulls" : "libnest2d nest(), outlines", request, items, s);
    }
    {
        std::vector<Item> items;
        for (const auto &p : request.pieces)
            items.emplace_back(contour(p, false));
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].area() > items[b].area(); });
        const auto t0 = Clock::now();
        libnest2d::BottomLeftPlacer placer(bin);
        for (std::size_t i : order) {
            if (placer.pack(items[i]))
                items[i].binId(0);
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        report("bottom-left, by area", request, items, s);
    }
    return 0;
}
