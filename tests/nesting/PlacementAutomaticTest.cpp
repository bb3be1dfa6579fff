/*
 * Runs PlacementAutomatic from configuration to stopped result and checks the layouts it yields.
 * Pieces are grown by the spacing and handed over, start() sets the search going, and the tests
 * poll placementInfo() until the efficiency is good enough, then stop it and read the matrices.
 * These matrices, applied to the outlines kept in the fixture, give the placed rings that an
 * external Shapely check judges for overlap and for leaving the strip. Configuration comes first,
 * then the pieces, then start().
 */
#include "NestingOracle.h"

#include "nesting/OutlineGrowing.h"
#include "nesting/PlacementAutomatic.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Nubex::Placement;

namespace {


Ring rect(double w, double h, double x = 0, double y = 0)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Bottom bar a wide, left column rising to a, both t thick.
Ring lShape(double a, double t)
{
    return {{0, 0}, {a, 0}, {a, t}, {t, t}, {t, a}, {0, a}};
}

// w wide, h high, a hollow g wide and d deep opening towards y = h.
Ring uShape(double w, double h, double g, double d)
{
    // Both side walls share what the hollow leaves: uShape(100, 100, 40, 60) has s = 30, so the
    // hollow spans x 30 to 70 and y 40 to 100. The hollow must be narrower than w and shallower
    // than h, or the ring crosses itself.
    const double s = (w - g) / 2;
    return {{0, 0}, {w, 0}, {w, h}, {w - s, h}, {w - s, h - d}, {s, h - d}, {s, h}, {0, h}};
}

// One placement together with the test's own record of its pieces. The entries of inner and ids at
// the same index belong to the same piece, which placed() relies on.
struct Nest
{
    PlacementAutomatic placement;
    std::vector<Ring> inner;   // ungrown outlines by piece order
    std::vector<int> ids;

    int add(const Ring &outline, double rotation, double spacing = 0.0)
    {
        auto *composite = new PlacementCompositePolygon;
        // The grown outline is what gets nested, but the area set is that of the ungrown one, so
        // the spacing does not count as used material.
        auto *polygon = new PlacementPolygon(growOutline(outline, spacing));
        polygon->setArea(outlineArea(outline));
        // The size of ids before the push is the index of this piece, 0 for the first.
        polygon->setPieceInfo(PieceInfo(int(ids.size()), 0, int(ids.size())));
        composite->addPolygon(polygon);
        const int id = composite->id();
        placement.addCompositePolygonToPlace(composite, rotation, false, false);
        inner.push_back(outline);
        ids.push_back(id);
        return id;
    }

    // Waits for a result satisfying done (or the budget), then stops.
    template<class Done>
    void runUntil(Done done)
    {
        // The cap keeps a search that never satisfies done from hanging the test; stop() runs then
        // too, and the expectations that follow decide.
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < cap) {
            const PlacementInfo info = placement.placementInfo();
            // Efficiency stays at 0 until there is a result, so done is asked only about real
            // layouts. A done that returns true at once therefore takes the first result seen.
            if (info.efficiency() > 0 && done(info.efficiency()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        placement.stop([] {});
    }

    // Pieces without a matrix are left out, so the result can be shorter than ids; expectSound()
    // compares the counts before it looks at the rings.
    std::vector<Ring> placed(bool grown) const
    {
        const auto matrices = placement.placement();
        std::vector<Ring> out;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto m = matrices.find(ids[i]);
            if (m == matrices.end())
                continue;
            // Growing keeps the outline's coordinate system, so the matrix found for the grown
            // outline also places the ungrown one.
            const PlacementPolygon source = grown ? placement.composites().at(ids[i])->outline() : PlacementPolygon(inner[i]);
            out.push_back(source.transform(m->second).points());
        }
        return out;
    }
};

// A failed ASSERT or the skip returns from this function only; the calling test goes on with its
// next statement.
void expectSound(const Nest &nest, double width)
{
    ASSERT_EQ(nest.placement.placement().size(), nest.ids.size()) << "every piece placed";
    if (!shapelyAvailable())
        GTEST_SKIP() << "python3 with shapely is not installed";
    // The grown outlines are checked: where they do not overlap, the pieces themselves are a full
    // spacing apart.
    const OracleVerdict v = askShapely(width, nest.placed(true));
    ASSERT_TRUE(v.ran);
    EXPECT_EQ(v.overlaps, 0);
    EXPECT_EQ(v.outside, 0);
}

} // namespace

TEST(PlacementAutomaticTest, TwoLShapesInterlockWhenHalfTurnsAreAllowed)
{
    Nest nest;
    ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 100, 120, 0, 0, 0));
    // Two 100-wide L-shapes of 50-thick arms fill 150 x 100 exactly when one is turned.
    nest.add(lShape(100, 50), 180);
    // Each L covers 7500, two cover 15000, which is 100 x 150 and an efficiency of 1. Without the
    // half turn the second L could start only 100 further on, giving 15000 / (100 * 200) = 0.75.
    nest.add(lShape(100, 50), 180);
    ASSERT_TRUE(nest.placement.start());
    nest.runUntil([](double e) { return e > 0.999; });
    EXPECT_NEAR(nest.placement.placementInfo().efficiency(), 1.0, 1e-3);
    expectSound(nest, 100);
}

TEST(PlacementAutomaticTest, SmallSquareSitsInTheHollowOfAUShape)
{
    Nest nest;
    ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 100, 120, 0, 0, 0));
    nest.add(uShape(100, 100, 40, 60), 0);
    nest.add(rect(30, 30), 0);
    ASSERT_TRUE(nest.placement.start());
    // The areas are 7600 for the U and 900 for the square, so 8500 in a length of 100 gives 0.85.
    // Beside the U, the square would stretch the length to 130 and the efficiency would drop to
    // about 0.65.
    const double area = 100 * 100 - 40 * 60 + 30 * 30;
    nest.runUntil([&](double e) { return e >= area / (100 * 100) - 1e-6; });
    // Used length 100: the square is in the hollow, not beside the U.
    EXPECT_NEAR(nest.placement.placementInfo().efficiency(), area / (100 * 100), 1e-6);
    expectSound(nest, 100);
}

TEST(PlacementAutomaticTest, StartRefusesWhatCannotBeNested)
{
    struct Case
    {
        const char *what;
        double width, time;
        bool configured;
    };
    const Case cases[] = {
        {"a piece wider than the material", 80, 10, true},
        {"no width", 0, 10, false},
        {"no time", 100, 0, false},
    };
    for (const Case &c : cases) {
        PlacementAutomatic placement;
        // Zero width or time is already refused here. A piece that is too wide can only show up in
        // start(), since the pieces are added after the configuration.
        EXPECT_EQ(placement.setPlacementConfiguration(e_PlacementAutomatic, c.width, c.time, 0, 0, 0), c.configured) << c.what;
        auto *composite = new PlacementCompositePolygon;
        composite->addPolygon(new PlacementPolygon(rect(90, 90)));
        // Quarter turns are allowed, yet they cannot help a 90 x 90 square into a width of 80.
        placement.addCompositePolygonToPlace(composite, 90, false, false);
        EXPECT_FALSE(placement.start()) << c.what;
        EXPECT_FALSE(placement.placementInfo().isValid()) << c.what;
    }
}

TEST(PlacementAutomaticTest, RotationsAsConfigured)
{
    // A 50 x 200 strip fits a width of 100 only turned by a quarter.
    struct Case
    {
        double rotation;
        bool starts;
    };
    for (const Case c : {Case{0, false}, Case{180, false}, Case{90, true}}) {
        Nest nest;
        ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 100, 60, 0, 0, 0));
        // The strip's width runs along y: unturned or half turned, this piece needs 200 of the 100
        // available.
        nest.add(rect(50, 200), c.rotation);
        nest.add(rect(30, 60), 0);
        ASSERT_EQ(nest.placement.start(), c.starts) << c.rotation;
        if (!c.starts)
            continue;
        nest.runUntil([](double) { return true; });
        const auto m = nest.placement.placement();
        ASSERT_EQ(m.size(), 2u);
        // The sine's absolute value is 1 for a quarter turn in either direction, so both are
        // accepted.
        const double turned = std::fabs(std::sin(m.at(nest.ids[0]).rotation().z));
        EXPECT_NEAR(turned, 1.0, 1e-9);
        EXPECT_NEAR(m.at(nest.ids[1]).rotation().z, 0.0, 1e-12) << "a piece allowed no turn keeps its orientation";
        expectSound(nest, 100);
    }
}

TEST(PlacementAutomaticTest, SpacingKeepsPiecesApart)
{
    Nest nest;
    ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 120, 60, 0, 0, 0));
    // A spacing of 4 grows each outline by 2, so two grown outlines that touch leave 4 between the
    // pieces.
    nest.add(lShape(60, 20), 90, 4);
    nest.add(lShape(60, 20), 90, 4);
    nest.add(uShape(50, 40, 20, 25), 90, 4);
    nest.add(rect(15, 15), 90, 4);
    nest.add(rect(40, 25), 90, 4);
    ASSERT_TRUE(nest.placement.start());
    nest.runUntil([](double) { return true; });
    expectSound(nest, 120);
    // Asked again because the skip inside expectSound() does not end this test.
    if (!shapelyAvailable())
        return;
    // This time the ungrown outlines are measured, since the spacing has to hold between the
    // pieces as they are.
    const OracleVerdict v = askShapely(120, nest.placed(false), nest.placed(false));
    ASSERT_TRUE(v.ran);
    EXPECT_GE(v.leastDistance, 4 - 0.05);
}

TEST(PlacementAutomaticTest, MixedSetAllPlacedInsideWithoutOverlap)
{
    Nest nest;
    ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 300, 60, 0, 0, 0));
    // The sizes vary with i, so only the 20 x 20 square repeats; the U's hollow of 50 stays
    // shallower than its least height of 80.
    for (int i = 0; i < 4; ++i) {
        nest.add(lShape(120 - 10 * i, 35), 90, 2);
        nest.add(uShape(110, 80 + 5 * i, 50, 50), 90, 2);
        nest.add(rect(60 + 7 * i, 25 + 3 * i), 90, 2);
        nest.add(rect(20, 20), 90, 2);
    }
    ASSERT_TRUE(nest.placement.start());
    nest.runUntil([](double) { return true; });
    expectSound(nest, 300);
    for (const auto &entry : nest.placement.placement()) {
        // A turn of -kPi / 2 gives -1 and a half turn gives 2; an angle in between lies away from
        // a whole number.
        const double quarters = entry.second.rotation().z / (kPi / 2);
        EXPECT_NEAR(quarters, std::round(quarters), 1e-9) << "quarter turns only";
    }
}

TEST(PlacementAutomaticTest, StopEndsALongRunAndKeepsTheLastGoodResult)
{
    Nest nest;
    // With a budget of an hour the search is still running when the test stops it.
    ASSERT_TRUE(nest.placement.setPlacementConfiguration(e_PlacementAutomatic, 200, 3600, 0, 0, 0));
    for (int i = 0; i < 12; ++i)
        nest.add(i % 2 ? lShape(60 + i, 20) : uShape(70, 50 + i, 30, 30), 90);
    ASSERT_TRUE(nest.placement.start());
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (nest.placement.placementInfo().efficiency() <= 0 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int calls = 0;
    nest.placement.stop([&calls] { ++calls; });
    const auto before = nest.placement.placement();
    // The pause gives a search that was still running time to publish another result.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(nest.placement.placement().size(), before.size()) << "nothing changes after stop";
    expectSound(nest, 200);
    // The information stays valid with the whole budget as its one section.
    const PlacementInfo info = nest.placement.placementInfo();
    EXPECT_TRUE(info.isValid());
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(info.sectionTimes().size(), 1u);
    EXPECT_EQ(info.sectionTimes()[0], 3600.0);
}
