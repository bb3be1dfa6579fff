#include "NestingOracle.h"

#include "nesting/NestingEngine.h"
#include "nesting/PlacementCheck.h"
#include "nesting/ShapeTurns.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace nesting;

namespace {

// w wide, h high, a hollow g wide and d deep opening towards y = h.
std::vector<NestPoint> uOutline(double w, double h, double g, double d)
{
    const double s = (w - g) / 2;
    return {{0, 0}, {w, 0}, {w, h}, {w - s, h}, {w - s, h - d}, {s, h - d}, {s, h}, {0, h}};
}

std::vector<NestPoint> lOutline(double a, double t)
{
    return {{0, 0}, {a, 0}, {a, t}, {t, t}, {t, a}, {0, a}};
}

Ring placedRing(const NestPiece &piece, const NestPlacement &p)
{
    const double c = std::cos(p.rotation), s = std::sin(p.rotation);
    Ring out;
    for (const NestPoint &v : piece.outline)
        out.emplace_back(v.x * c - v.y * s + p.x, v.x * s + v.y * c + p.y);
    return out;
}

NestingResult firstResult(const NestingRequest &request)
{
    NestingEngine engine;
    if (!engine.start(request))
        return {};
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (engine.bestSerial() == 0 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.stop();
    return engine.best();
}

} // namespace

// Turned pieces used to be turned by the placer itself, which truncates the
// turned vertices: the checked outlines lay a unit off the reported ones, and
// pieces that touched in the check overlapped as reported. Quarter turns also
// used to leave pieces unplaced when the best place of a no-fit polygon lay
// off the material.
TEST(NestingEngineTest, TurnedPiecesArePlacedWhereTheCheckSawThem)
{
    for (const double turn : {kPi / 2, kPi, 3 * kPi / 2}) {
        NestingRequest request;
        request.width = 200;
        request.budgetSeconds = 3600;
        request.threads = 1; // the first result is the first, fixed candidate
        for (int i = 0; i < 12; ++i) {
            NestPiece piece;
            piece.id = i + 1;
            piece.outline = i % 2 ? lOutline(60 + i, 20) : uOutline(70, 50 + i, 30, 30);
            piece.rotations = {turn};
            request.pieces.push_back(piece);
        }
        const NestingResult result = firstResult(request);
        ASSERT_TRUE(result.valid) << turn;
        EXPECT_TRUE(checkPlacement(request, result).sound()) << turn;
        if (!shapelyAvailable())
            GTEST_SKIP() << "python3 with shapely is not installed";
        std::vector<Ring> placed;
        for (const NestPiece &piece : request.pieces)
            placed.push_back(placedRing(piece, result.placements.at(piece.id)));
        const OracleVerdict v = askShapely(request.width, placed);
        ASSERT_TRUE(v.ran);
        EXPECT_EQ(v.overlaps, 0) << turn;
        EXPECT_EQ(v.outside, 0) << turn;
    }
}

namespace {

// Written with 9 significant digits of the layout's largest coordinate, all
// coordinates to the same step, as a layout writer with fixed decimals does
// (so that a sum of doubles a hair below an edge, -2e-13, is written 0).
double writtenAs9Digits(double v, double largest)
{
    const int decimals = std::max(0, 9 - (int(std::floor(std::log10(largest))) + 1));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return std::strtod(text, nullptr);
}

} // namespace

// Asked for coordinates written with 9 significant digits, the engine keeps
// pieces far enough apart that the written layout overlaps nowhere, checked
// by exact intersection on a grid of 10^-12 units: slanted pieces off the
// engine's grid, on a strip thousands of units wide (written to 10^-5), for a
// few seconds on two threads (one of them moving pieces apart); every better
// layout offered on the way, not just the last.
TEST(NestingEngineTest, WrittenCoordinatesDoNotOverlap)
{
    NestingRequest request;
    request.width = 5752.3;
    request.budgetSeconds = 4;
    request.threads = 2;
    request.writtenDigits = 9;
    for (int i = 0; i < 18; ++i) {
        NestPiece piece;
        piece.id = i;
        const double s = 700.0 + 37.123457 * i;
        piece.outline = {{0, 0}, {s, 113.3333333}, {s * 0.8, s * 0.71}, {s * 0.1, s * 0.5 + 0.1234567}};
        piece.area = 0.0;
        for (std::size_t k = 0; k < piece.outline.size(); ++k) {
            const NestPoint &a = piece.outline[k], &b = piece.outline[(k + 1) % piece.outline.size()];
            piece.area += 0.5 * (a.x * b.y - b.x * a.y);
        }
        piece.rotations = rotationsForStep(180);
        request.pieces.push_back(piece);
    }
    // Every better layout offered while it runs, as a user watching sees it.
    NestingEngine engine;
    ASSERT_TRUE(engine.start(request));
    std::vector<NestingResult> offered;
    std::uint64_t seen = 0;
    while (engine.running()) {
        if (engine.bestSerial() != seen) {
            seen = engine.bestSerial();
            offered.push_back(engine.best());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine.stop();
    if (engine.bestSerial() != seen)
        offered.push_back(engine.best());
    // Shortened after the first layouts: the layouts of moved pieces too.
    EXPECT_GE(offered.size(), 3u);
    // Nor did the search make layouts the check had to refuse (pieces
    // placed on a no-fit polygon's crossings, rounded to the unit, used to
    // overlap their neighbours by slivers).
    EXPECT_EQ(engine.refusedLayouts(), 0u);
    for (const NestingResult &result : offered) {
        ASSERT_TRUE(result.valid);
        ASSERT_EQ(result.placements.size(), request.pieces.size());
        std::vector<ClipperLib::Path> written;
        double largest = request.width;
        for (const NestPiece &piece : request.pieces) {
            const NestPlacement &p = result.placements.at(piece.id);
            const double c = std::round(std::cos(p.rotation)), s = std::round(std::sin(p.rotation));
            for (const NestPoint &v : piece.outline)
                largest = std::max({largest, std::fabs(v.x * c - v.y * s + p.x), std::fabs(v.x * s + v.y * c + p.y)});
        }
        for (const NestPiece &piece : request.pieces) {
            const NestPlacement &p = result.placements.at(piece.id);
            const double c = std::round(std::cos(p.rotation)), s = std::round(std::sin(p.rotation)); // half turns
            ClipperLib::Path path;
            for (const NestPoint &v : piece.outline) {
                const double x = writtenAs9Digits(v.x * c - v.y * s + p.x, largest), y = writtenAs9Digits(v.x * s + v.y * c + p.y, largest);
                EXPECT_GE(x, 0.0);
                EXPECT_GE(y, 0.0);
                EXPECT_LE(y, request.width);
                path.emplace_back(std::llround(x * 1e12), std::llround(y * 1e12));
            }
            written.push_back(path);
        }
        int overlapping = 0;
        for (std::size_t i = 0; i < written.size(); ++i)
            for (std::size_t j = i + 1; j < written.size(); ++j) {
                ClipperLib::Clipper clip;
                clip.AddPath(written[i], ClipperLib::ptSubject, true);
                clip.AddPath(written[j], ClipperLib::ptClip, true);
                ClipperLib::Paths common;
                clip.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                double area = 0.0;
                for (const ClipperLib::Path &r : common)
                    area += std::fabs(ClipperLib::Area(r));
                overlapping += area > 0.0 ? 1 : 0;
            }
        EXPECT_EQ(overlapping, 0) << "the layout of utilisation " << result.efficiency;
    }
}

// The clearance is none where every written coordinate is exact (on the
// engine's grid, under 1000 units for 9 digits) and grows with the written
// rounding otherwise.
TEST(NestingEngineTest, WrittenClearanceFollowsTheRounding)
{
    struct Case
    {
        const char *what;
        double width, coordinate;
        std::vector<double> rotations;
        ClipperLib::cInt expected;
    };
    const Case cases[] = {
        {"integers on a narrow strip", 40, 10, {0.0}, 0},
        {"off the engine's grid", 40, 10.0000001, {0.0}, 2},
        {"a turn that is no quarter turn", 40, 10, {0.3}, 2},
        {"a strip of thousands: 10^-5 written", 5752, 10, {0.0}, 11},
        {"tens of thousands: 10^-4 written", 57520, 10, {0.0}, 101},
    };
    for (const Case &c : cases) {
        NestingRequest request;
        request.width = c.width;
        NestPiece piece;
        piece.outline = {{0, 0}, {c.coordinate, 0}, {c.coordinate, c.coordinate}};
        piece.area = c.coordinate * c.coordinate / 2;
        piece.rotations = c.rotations;
        request.pieces.push_back(piece);
        double bound = 0.0;
        EXPECT_EQ(writtenClearance(request, 9, bound), c.expected) << c.what;
    }
}

// A seed moves every thread's random numbers elsewhere (benchmarks compare
// builds over several); whatever it is, what the search offers passes the
// check, every piece placed, and shortening still finds shorter layouts.
TEST(NestingEngineTest, SeededSearchesOfferCheckedLayouts)
{
    for (const std::uint64_t seed : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(0xfeedface12345ull)}) {
        NestingRequest request;
        request.width = 200;
        request.budgetSeconds = 1.5;
        request.threads = 2;
        request.seed = seed;
        for (int i = 0; i < 14; ++i) {
            NestPiece piece;
            piece.id = i + 1;
            piece.outline = i % 2 ? lOutline(40 + 3 * i, 15) : uOutline(50 + 2 * i, 35 + i, 20, 18);
            piece.rotations = rotationsForStep(90);
            request.pieces.push_back(piece);
        }
        NestingEngine engine;
        ASSERT_TRUE(engine.start(request)) << seed;
        while (engine.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.stop();
        const NestingResult result = engine.best();
        ASSERT_TRUE(result.valid) << seed;
        EXPECT_EQ(result.placements.size(), request.pieces.size()) << seed;
        EXPECT_TRUE(checkPlacement(request, result).sound()) << seed;
        EXPECT_GT(engine.separations(), 0u) << seed;
        EXPECT_EQ(engine.refusedLayouts(), 0u) << seed;
    }
}

// Eight threads on pieces of many edges, where a layout takes long against
// the budget, so that the shortening threads take up each other's shorter
// layouts at once and give up searches another thread has outrun: Stop still
// ends them at once, and what is left is the best layout offered, checked,
// every piece placed.
TEST(NestingEngineTest, ThreadsFollowingEachOtherStopAtOnceWithTheBestLayout)
{
    NestingRequest request;
    request.width = 400;
    request.budgetSeconds = 3;
    request.threads = 8;
    request.seed = 3;
    for (int i = 0; i < 72; ++i) {
        NestPiece piece;
        piece.id = i + 1;
        const double r = 14.0 + (i * 7 % 23);
        for (int k = 0; k < 48; ++k) {
            const double a = 2 * kPi * k / 48;
            const double rr = r * (1.0 + 0.3 * std::sin(3 * a + i));
            piece.outline.push_back({rr * std::cos(a) * 1.4, rr * std::sin(a)});
        }
        piece.rotations = rotationsForStep(90);
        request.pieces.push_back(piece);
    }
    NestingEngine engine;
    ASSERT_TRUE(engine.start(request));
    const auto begun = std::chrono::steady_clock::now();
    while (engine.running() && engine.shortenings() < 2 && std::chrono::steady_clock::now() - begun < std::chrono::milliseconds(2600))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const NestingResult seen = engine.best();
    const auto asked = std::chrono::steady_clock::now();
    engine.stop();
    const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(stopMs, 1000.0);
    // A machine too slow for a first layout in that time (a sanitizer on a busy
    // core) has none to offer yet: Stop still returns at once.
    const NestingResult result = engine.best();
    if (seen.valid) {
        ASSERT_TRUE(result.valid);
        EXPECT_LE(result.usedLength, seen.usedLength);
    }
    if (result.valid) {
        EXPECT_EQ(result.placements.size(), request.pieces.size());
        EXPECT_TRUE(checkPlacement(request, result).sound());
    }
}
