/*
 * Checks SkeletonClimb, which improves the order and turns of the leading pieces of a nesting
 * order step by step, against lengths measured by a real StripPlacer. The climb knows no geometry
 * here: it passes an order, turns and a count to a measure function, which places that many pieces
 * and returns the used length. TurnedPieces supplies this measure, and the tests use it again to
 * confirm that the length the climb reports belongs to the order and turns it returns.
 */
#include "nesting/SkeletonClimb.h"
#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using nesting::SkeletonClimb;
using nesting::StripPlacer;

namespace {

// The strip runs along X, so across adds to its length and up takes from its width.
ClipperLib::Path bar(ClipperLib::cInt across, ClipperLib::cInt up)
{
    return {{0, 0}, {across, 0}, {across, up}, {0, up}};
}

ClipperLib::Path turnedByQuarters(const ClipperLib::Path &ring, int quarters)
{
    ClipperLib::Path out;
    for (ClipperLib::IntPoint v : ring) {
        // Each pass turns by a quarter about the origin, (x, y) to (-y, x), without moving the
        // ring back: bar(6, 10) turned once spans x from -10 to 0.
        for (int q = 0; q < quarters; ++q)
            v = ClipperLib::IntPoint(-v.Y, v.X);
        out.push_back(v);
    }
    return out;
}

// Pieces in all quarter turns on one exact placer: shapes[4 * piece + turn].
struct TurnedPieces
{
    explicit TurnedPieces(const std::vector<ClipperLib::Path> &rings, ClipperLib::cInt width)
    {
        std::vector<ClipperLib::Path> shapes;
        for (const ClipperLib::Path &ring : rings)
            for (int q = 0; q < 4; ++q)
                shapes.push_back(turnedByQuarters(ring, q));
        placer.reset(new StripPlacer(shapes, false, width));
        for (const ClipperLib::Path &ring : shapes) {
            // Only the extent along X is widened to the whole ring; top and bottom stay at the
            // first vertex and must not be read as bounds.
            ClipperLib::IntRect box{ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
            for (const ClipperLib::IntPoint &v : ring) {
                box.left = std::min(box.left, v.X);
                box.right = std::max(box.right, v.X);
            }
            boxes.push_back(box);
        }
    }

    // Lists the shapes allowed for each of the first count pieces. The order is indexed by
    // position but turn by piece: piece 2 with turn 3 gives only shape 11, with turn -1 it gives 8
    // to 11.
    std::vector<std::vector<int>> choices(const std::vector<int> &order, const std::vector<int> &turn, std::size_t count) const
    {
        std::vector<std::vector<int>> out;
        for (std::size_t k = 0; k < count; ++k) {
            const int piece = order[k];
            if (turn[std::size_t(piece)] >= 0)
                out.push_back({4 * piece + turn[std::size_t(piece)]});
            else
                out.push_back({4 * piece, 4 * piece + 1, 4 * piece + 2, 4 * piece + 3});
        }
        return out;
    }

    // The strip's used length, or -1 where a piece fits nowhere.
    double length(const std::vector<int> &order, const std::vector<int> &turn, std::size_t count) const
    {
        std::vector<StripPlacer::Placed> out;
        if (!placer->place(choices(order, turn, count), out, [] { return false; }))
            return -1.0;
        ClipperLib::cInt right = 0;
        // A shape's right edge is its own right bound plus its offset. A bar turned once has the
        // bound 0, so it spans 0 to 10 when placed at X = 10.
        for (const StripPlacer::Placed &p : out)
            right = std::max(right, boxes[std::size_t(p.shape)].right + p.at.X);
        return double(right);
    }

    std::unique_ptr<StripPlacer> placer;
    std::vector<ClipperLib::IntRect> boxes;
};

} // namespace

// The areas in order are 5, 3, 1, 1 of a total of 10, adding up to 5, 8, 9, 10. A share of 0.8 is
// reached exactly by two pieces, and 0.81 needs a third. At least one piece counts even for a
// share of 0, a share above 1 stops at all four, and only an empty order gives 0.
TEST(SkeletonClimbTest, CountsThePiecesHoldingTheShareFromTheOrdersStart)
{
    const std::vector<double> areas{1.0, 5.0, 3.0, 1.0};
    const std::vector<int> largestFirst{1, 2, 0, 3};
    struct Case
    {
        double share;
        std::size_t count;
    };
    for (const Case &c : {Case{0.0, 1}, Case{0.5, 1}, Case{0.51, 2}, Case{0.8, 2}, Case{0.81, 3}, Case{1.0, 4}, Case{2.0, 4}})
        EXPECT_EQ(SkeletonClimb::countHolding(largestFirst, areas, c.share), c.count) << c.share;
    EXPECT_EQ(SkeletonClimb::countHolding({}, areas, 0.5), 0u);
}

TEST(SkeletonClimbTest, StandingBarsLieDownToAShorterStrip)
{
    // Bars 6 along the strip and 10 across a strip 18 wide: standing, one a
    // column (six make 36); lying, three a column of 10 (six make 20).
    const TurnedPieces pieces(std::vector<ClipperLib::Path>(6, bar(6, 10)), 18);
    const std::vector<int> order{0, 1, 2, 3, 4, 5};
    const std::vector<int> standing(6, 0);
    ASSERT_EQ(pieces.length(order, standing, 6), 36.0);
    // All six bars belong to the skeleton, each may take 4 turns, and the fixed seed 7 drives the
    // search.
    SkeletonClimb climb(order, standing, 6, std::vector<int>(6, 4), 7);
    const SkeletonClimb::Measure measure = [&](const std::vector<int> &o, const std::vector<int> &t, std::size_t n) {
        return pieces.length(o, t, n);
    };
    for (int k = 0; k < 300; ++k)
        climb.step(measure);
    // The bound lies between the best length of 20 and the start's 36, so the climb must lay bars
    // down but need not find the optimum.
    EXPECT_LE(climb.length(), 26.0);
    // Placing the returned order and turns again must give the reported length, or the climb would
    // keep a length from one arrangement and the order from another.
    EXPECT_EQ(pieces.length(climb.order(), climb.turn(), 6), climb.length());
}

TEST(SkeletonClimbTest, NeverLongerThanTheStartAndTheRestKeepsItsPlace)
{
    // Ls, Us, notched plates and bars, largest first; the skeleton is the
    // first third of the area. The rest follows in its own order and turns.
    const ClipperLib::Path l{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 40}, {0, 40}};
    const ClipperLib::Path u{{0, 0}, {36, 0}, {36, 30}, {26, 30}, {26, 12}, {10, 12}, {10, 30}, {0, 30}};
    const ClipperLib::Path notched{{0, 0}, {40, 0}, {40, 24}, {24, 24}, {24, 14}, {14, 14}, {14, 24}, {0, 24}};
    const std::vector<ClipperLib::Path> rings{u, notched, l, u, bar(30, 20), notched, l, bar(12, 30),
                                              bar(20, 10), l, bar(14, 14), bar(10, 8)};
    const TurnedPieces pieces(rings, 70);
    std::vector<double> areas;
    // Clipper's area is signed by the ring's direction, hence the absolute value.
    for (const ClipperLib::Path &ring : rings)
        areas.push_back(std::fabs(ClipperLib::Area(ring)));
    std::vector<int> order(rings.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Several shapes occur more than once; the stable sort keeps pieces of equal area in their
    // given order, so the start is the same in every run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return areas[std::size_t(a)] > areas[std::size_t(b)]; });
    // All pieces are free to take any turn except the last and smallest, whose fixed turn shows
    // later whether the climb leaves the rest's turns alone.
    std::vector<int> turn(rings.size(), -1);
    turn[std::size_t(order.back())] = 2;
    // The areas add up to 6540, a third of which is 2180. The two notched plates hold 1720 and the
    // first U brings it to 2512, so the skeleton has three pieces.
    const std::size_t count = SkeletonClimb::countHolding(order, areas, 1.0 / 3.0);
    // Both bounds matter: a single piece could not be reordered, and without a rest there would be
    // nothing to check for staying in place.
    ASSERT_GT(count, 1u);
    ASSERT_LT(count, order.size());

    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SkeletonClimb climb(order, turn, count, std::vector<int>(rings.size(), 4), seed);
        const SkeletonClimb::Measure measure = [&](const std::vector<int> &o, const std::vector<int> &t, std::size_t n) {
            // No neighbour tried moves a piece of the rest.
            EXPECT_EQ(n, count);
            EXPECT_TRUE(std::equal(order.begin() + std::ptrdiff_t(count), order.end(), o.begin() + std::ptrdiff_t(count)));
            return pieces.length(o, t, n);
        };
        // After the first step the climb's length must be that of the given order and turns, which
        // makes it the baseline for the later steps.
        climb.step(measure);
        const double start = climb.length();
        EXPECT_EQ(start, pieces.length(order, turn, count));
        double previous = start;
        for (int k = 0; k < 60; ++k) {
            climb.step(measure);
            // Checked after each step, so a worse neighbour may be tried but never kept.
            EXPECT_LE(climb.length(), previous);
            previous = climb.length();
        }
        EXPECT_EQ(pieces.length(climb.order(), climb.turn(), count), climb.length());

        // The skeleton's pieces reordered among themselves, the rest as given.
        std::vector<int> head(climb.order().begin(), climb.order().begin() + std::ptrdiff_t(count));
        std::vector<int> given(order.begin(), order.begin() + std::ptrdiff_t(count));
        // Sorting both heads compares which pieces they hold, whatever order the climb left them
        // in.
        std::sort(head.begin(), head.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(head, given);
        EXPECT_TRUE(std::equal(order.begin() + std::ptrdiff_t(count), order.end(), climb.order().begin() + std::ptrdiff_t(count)));
        for (std::size_t k = count; k < order.size(); ++k)
            EXPECT_EQ(climb.turn()[std::size_t(order[k])], turn[std::size_t(order[k])]);
        for (int t : climb.turn()) {
            // A turn of -1 may remain, leaving the choice among all four turns to the placer.
            EXPECT_GE(t, -1);
            EXPECT_LT(t, 4);
        }
        // Every piece still finds its place after the skeleton.
        EXPECT_GT(pieces.length(climb.order(), climb.turn(), order.size()), 0.0);
    }
}
