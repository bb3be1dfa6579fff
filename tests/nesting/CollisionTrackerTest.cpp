/*
 * Checks a CollisionTracker, which is told of one moved piece at a time, against overlaps and
 * overhangs computed anew from the same StripPlacer and StripOverhang. Shapes, boxes and turns
 * share one index, which layout entries use to name their shape. The tracker is reset once with
 * the starting layout; after that, each changed entry is reported through moved before anything is
 * compared.
 */
#include "nesting/CollisionTracker.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using ClipperLib::Path;
using nesting::CollisionTracker;
using nesting::StripOverhang;
using nesting::StripPlacer;

namespace {

// Quarter turns of integer outlines stay exact.
Path quarterTurned(const Path &ring, int quarters)
{
    return nesting::turned(ring, quarters * kPi / 2);
}

} // namespace

// Twelve concave, holed and turned pieces moved and turned at random, into
// and out of a strip and onto each other: after every move the tracker's
// pairs, overhangs, colliding pieces, total and verdict equal a measure of
// the whole layout made afresh.
TEST(CollisionTrackerTest, AfterRandomMovesEqualsTheWholeLayoutMeasuredAgain)
{
    const std::vector<Path> pieces{
        {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}},
        {{0, 0}, {60, 0}, {60, 60}, {40, 60}, {40, 20}, {20, 20}, {20, 60}, {0, 60}},
        {{0, 0}, {70, 0}, {70, 70}, {45, 70}, {45, 60}, {60, 60}, {60, 10}, {10, 10}, {10, 60}, {25, 60}, {25, 70}, {0, 70}},
        {{0, 0}, {50, 7}, {38, 31}, {9, 22}},
        {{0, 0}, {30, 0}, {30, 30}, {0, 30}},
    };
    // The three lists grow in step, so shape 4 * p + q is piece p after q quarter turns: shape 9
    // is piece 2 turned once.
    std::vector<Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    std::vector<IntRect> boxes;
    for (int p = 0; p < int(pieces.size()); ++p)
        for (int q = 0; q < 4; ++q) {
            shapes.push_back(quarterTurned(pieces[std::size_t(p)], q));
            boxes.push_back(nesting::boundsOf(shapes.back()));
            turns.push_back({p, q});
        }
    const cInt width = 250, length = 320;
    const StripPlacer placer(shapes, false, width, turns);
    const StripOverhang strip(boxes, width);
    CollisionTracker tracker(placer, boxes, strip);

    std::mt19937 rng(5);
    std::uniform_int_distribution<int> shapeOf(0, int(shapes.size()) - 1);
    // The ranges reach past the strip on every side, so that overhangs occur as well as overlaps.
    std::uniform_int_distribution<cInt> x(-40, length + 20), y(-40, width + 20);
    CollisionTracker::Layout layout;
    for (int i = 0; i < 12; ++i)
        layout.push_back({shapeOf(rng), IntPoint(x(rng) / 3, y(rng))}); // crowded at the start: many overlaps

    // Returns the fresh total, so that the caller can tell a clear layout from a colliding one.
    auto expectAsAfresh = [&](int step) {
        double total = 0.0;
        bool clear = true;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const double out = strip.depth(layout[i].shape, layout[i].at, length);
            EXPECT_EQ(tracker.overhang(i), out) << "step " << step << ", piece " << i;
            bool hit = out > 0.0;
            total += out;
            for (std::size_t j = 0; j < layout.size(); ++j) {
                if (j == i)
                    continue;
                const StripPlacer::Placed &f = layout[j];
                // The offset is that of piece i seen from piece j. Both orders of a pair come up,
                // so pairOverlap must give the same for (i, j) and (j, i) as the placer does.
                const double o = placer.penetration(f.shape, layout[i].shape, IntPoint(layout[i].at.X - f.at.X, layout[i].at.Y - f.at.Y));
                EXPECT_EQ(tracker.pairOverlap(i, j), o) << "step " << step << ", pair " << i << ", " << j;
                hit = hit || o > 0.0;
                // Both orders count for hit, but the pair enters the total once.
                if (j > i)
                    total += o;
            }
            EXPECT_EQ(tracker.colliding(i), hit) << "step " << step << ", piece " << i;
            clear = clear && !hit;
        }
        // Single depths must match exactly, but a sum of doubles depends on the order of adding,
        // so the total gets a tolerance.
        EXPECT_NEAR(tracker.total(), total, 1e-9 * (1.0 + total)) << "step " << step;
        EXPECT_EQ(tracker.clear(), clear) << "step " << step;
        return total;
    };

    tracker.reset(layout, length);
    EXPECT_GT(expectAsAfresh(-1), 0.0);
    int clearSeen = 0;
    for (int step = 0; step < 300 && !testing::Test::HasFailure(); ++step) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, layout.size() - 1)(rng);
        // Now and then every piece apart, in rows within the strip: the
        // verdict must turn to clear and back.
        if (step % 50 == 49) {
            for (std::size_t k = 0; k < layout.size(); ++k) {
                // Unturned pieces, at most 70 across, stand 80 apart in four columns and three
                // rows: they reach at most 310 of 320 along and 230 of 250 across.
                layout[k] = {int(k % 5) * 4, IntPoint(cInt(k % 4) * 80, cInt(k / 4) * 80)};
                const IntRect &b = boxes[std::size_t(layout[k].shape)];
                // Puts the corner of the shape's box, not its origin, on the grid point.
                layout[k].at = IntPoint(layout[k].at.X - b.left, layout[k].at.Y - b.top);
                tracker.moved(layout, k);
            }
            clearSeen += expectAsAfresh(step) == 0.0 ? 1 : 0;
            continue;
        }
        layout[i] = {shapeOf(rng), IntPoint(x(rng), y(rng))};
        tracker.moved(layout, i);
        expectAsAfresh(step);
    }
    // Without a clear layout among the steps, a verdict stuck at colliding would pass.
    EXPECT_GT(clearSeen, 0);
}
