// libnest2d's own runs on the same 200 pieces: its default nest() (NfpPlacer,
// FirstFitSelection, default configuration) on the real outlines and on
// their convex hulls, and a bottom-left baseline (BottomLeftPlacer, pieces by
// decreasing area). A program of its own, so that its runs take their time alone.
//
// nest()'s time grows with the vertices of the pieces: each piece, in each of
// four turns, starts a local search from every few vertices of the merged
// no-fit polygon of the pile. So its runs stop at a time budget (a run that
// places fewer pieces is reported as failed) and can take the outlines our
// engine searches with (finely flattened arcs simplified within 0.1 mm).
#include "FilmPanels.h"

#include "nesting/NestingUnits.h"
#include "nesting/ShapeTurns.h"
#include "nesting/PlacementCheck.h"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;
using libnest2d::Item;

namespace {

ClipperLib::Path contour(const nesting::NestPiece &piece, bool hull, bool simplified = false)
{
    ClipperLib::Path p;
    if (simplified) {
        // The ring our engine searches with in the piece's first turn.
        nesting::NestPiece unturned = piece;
        unturned.rotations = {0.0};
        p = nesting::pieceTurns(unturned, nesting::toEngineUnits(1e9)).front().searched;
    } else {
        for (const auto &v : piece.outline)
            p.emplace_back(nesting::toEngineUnits(v.x), nesting::toEngineUnits(v.y));
    }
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

// The outline mirrored about the diagonal, x and y swapped, its turning kept.
ClipperLib::Path swapped(const ClipperLib::Path &p)
{
    ClipperLib::Path out(p.rbegin(), p.rend());
    for (auto &v : out)
        std::swap(v.X, v.Y);
    return out;
}

// across: the items were placed with x across the roll and y along it (their
// outlines swapped); they are swapped back before the check.
void report(const char *name, const nesting::NestingRequest &request, std::vector<Item> &items, double seconds,
            bool across = false)
{
    // Checked by the pieces' own (grown) outlines, placed as libnest2d placed
    // them; the pile moved to the start of the material (nest() centres it in
    // the bin), so the used length is its extent along the roll.
    std::vector<ClipperLib::Path> outlines(items.size());
    std::size_t count = 0;
    ClipperLib::cInt left = std::numeric_limits<ClipperLib::cInt>::max(), right = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].binId() != 0)
            continue;
        ++count;
        libnest2d::PolygonImpl poly;
        poly.Contour = contour(request.pieces[i], false);
        if (across)
            poly.Contour = swapped(poly.Contour);
        libnest2d::shapelike::rotate(poly, items[i].rotation());
        libnest2d::shapelike::translate(poly, items[i].translation());
        if (across)
            poly.Contour = swapped(poly.Contour);
        for (const auto &v : poly.Contour) {
            left = std::min(left, v.X);
            right = std::max(right, v.X);
        }
        outlines[i] = poly.Contour;
    }
    std::vector<nesting::PlacedOutline> placed;
    for (const ClipperLib::Path &o : outlines) {
        const ClipperLib::Path p = o.empty() ? o : nesting::moved(o, -left, 0);
        placed.push_back({p, p.empty() ? p : nesting::overlapGuard(p)});
    }
    const auto check = nesting::checkPlacement(placed, nesting::toEngineUnits(request.width));
    // Of the pieces placed, so that a stopped run's figure means something.
    double area = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!outlines[i].empty())
            area += request.pieces[i].area;
    const double length = count ? nesting::fromEngineUnits(double(right - left)) : 0.0;
    std::printf("%-32s %8.2f %12.1f %8.2f %8u %9d %7zu%s\n", name, length > 0 ? 100 * area / (request.width * length) : 0.0, length,
                seconds, std::thread::hardware_concurrency(), check.overlappingPairs, count,
                check.overlappingPairs || count < items.size() ? "  failed" : "");
    if (check.overlappingPairs > 0) {
        // How deep: the largest area two outlines share.
        double largest = 0;
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                if (placed[i].outline.empty() || placed[j].outline.empty())
                    continue;
                ClipperLib::Clipper c;
                c.AddPath(placed[i].outline, ClipperLib::ptSubject, true);
                c.AddPath(placed[j].outline, ClipperLib::ptClip, true);
                ClipperLib::Paths shared;
                c.Execute(ClipperLib::ctIntersection, shared, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                double a = 0;
                for (const auto &p : shared)
                    a += std::fabs(ClipperLib::Area(p));
                largest = std::max(largest, a);
            }
        std::printf("  largest area two outlines share: %.6g mm2\n", nesting::fromEngineUnits(nesting::fromEngineUnits(largest)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    // Runs: "all", "bottom-left", "hulls", "outlines", "simplified-hulls",
    // "simplified-outlines" (nest() on our engine's simplified rings).
    const std::string runs = argc > 2 ? argv[2] : "all";
    const double budget = argc > 3 ? std::atof(argv[3]) : 900.0;
    const auto pieces = FilmPanels::make(count);
    const nesting::NestingRequest request = FilmPanels::request(pieces, 1);
    double length = 0;
    for (const auto &p : request.pieces)
        for (const auto &v : p.outline)
            length = std::max({length, v.x, v.y});
    length *= double(request.pieces.size());
    // The material from its corner: libnest2d's Box(w, h) is centred on the origin.
    const libnest2d::Box bin({0, 0}, {nesting::toEngineUnits(length), nesting::toEngineUnits(request.width)});
    std::printf("%d pieces, nest() stopped after %.0f s\n", count, budget);
    std::printf("%-32s %8s %12s %8s %8s %9s %7s\n", "run", "util %", "length mm", "wall s", "threads", "overlaps", "placed");

    struct NestRun
    {
        const char *name;
        bool hull, simplified;
    };
    for (const NestRun run : {NestRun{"hulls", true, false}, NestRun{"outlines", false, false},
                              NestRun{"simplified-hulls", true, true}, NestRun{"simplified-outlines", false, true}}) {
        if (runs != "all" && runs != run.name)
            continue;
        std::vector<Item> items;
        std::size_t vertices = 0;
        for (const auto &p : request.pieces) {
            items.emplace_back(contour(p, run.hull, run.simplified));
            vertices += items.back().vertexCount();
        }
        const auto t0 = Clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
        std::size_t placed = 0;
        libnest2d::NestControl control(
            [&](unsigned left) {
                if (++placed % 20 == 0)
                    std::printf("  %s: %zu placed after %.1f s (%u left)\n", run.name, placed, seconds(), left);
            },
            [&] { return seconds() > budget; });
        libnest2d::nest(items, bin, 0, {}, control);
        const double s = seconds();
        char name[64];
        std::snprintf(name, sizeof name, "nest(), %s", run.name);
        std::printf("  %s: %.1f vertices per piece\n", run.name, double(vertices) / double(items.size()));
        report(name, request, items, s);
    }
    if (runs == "all" || runs == "bottom-left") {
        // The placer drops a piece to the bottom, then slides it left: with the roll
        // along y it fills the width row by row (along x every piece would land in
        // one row on the edge of the roll).
        std::vector<Item> items;
        for (const auto &p : request.pieces)
            items.emplace_back(swapped(contour(p, false)));
        const libnest2d::Box across({0, 0}, {nesting::toEngineUnits(request.width), nesting::toEngineUnits(length)});
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].area() > items[b].area(); });
        const auto t0 = Clock::now();
        libnest2d::BottomLeftPlacer placer(across);
        for (std::size_t i : order) {
            if (placer.pack(items[i]))
                items[i].binId(0);
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        report("bottom-left, by area", request, items, s, true);
    }
    return 0;
}
