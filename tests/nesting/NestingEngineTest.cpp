#include "NestingOracle.h"

#include "nesting/NestingEngine.h"
#include "nesting/PlacementCheck.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
