#include "nesting/StripPlacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using nesting::StripPlacer;

namespace {

ClipperLib::Path square(ClipperLib::cInt side)
{
    return {{0, 0}, {side, 0}, {side, side}, {0, side}};
}

std::vector<ClipperLib::IntPoint> placed(const StripPlacer &placer, const std::vector<std::vector<int>> &choices)
{
    std::vector<StripPlacer::Placed> out;
    EXPECT_TRUE(placer.place(choices, out, [] { return false; }));
    std::vector<ClipperLib::IntPoint> at;
    for (const StripPlacer::Placed &p : out)
        at.push_back(p.at);
    return at;
}

// The piece in each of its four quarter turns, as the placer's shapes and turns.
void addEveryQuarterTurn(const ClipperLib::Path &piece, int index, std::vector<ClipperLib::Path> &shapes,
                         std::vector<StripPlacer::ShapeTurn> &turns)
{
    for (int q = 0; q < 4; ++q) {
        ClipperLib::Path r;
        for (ClipperLib::IntPoint v : piece) {
            for (int k = 0; k < q; ++k)
                v = ClipperLib::IntPoint(-v.Y, v.X);
            r.push_back(v);
        }
        shapes.push_back(r);
        turns.push_back({index, q});
    }
}

} // namespace

TEST(StripPlacerTest, SquaresFillTheWidthBeforeTheLength)
{
    const StripPlacer placer({square(10)}, true, 20);
    const std::vector<ClipperLib::IntPoint> expected{{0, 0}, {0, 10}, {10, 0}};
    EXPECT_EQ(placed(placer, {{0}, {0}, {0}}), expected);
}

TEST(StripPlacerTest, ExactShapesUseAHollowTheirHullsCloseOff)
{
    // A U open at the top, as wide as the strip, and a square its hollow holds.
    const ClipperLib::Path u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const StripPlacer exact({u, square(8)}, false, 30);
    const std::vector<ClipperLib::IntPoint> inside{{0, 0}, {10, 10}};
    EXPECT_EQ(placed(exact, {{0}, {1}}), inside);

    const StripPlacer hulls({StripPlacer::convexHull(u), square(8)}, true, 30);
    const std::vector<ClipperLib::IntPoint> beside{{0, 0}, {30, 0}};
    EXPECT_EQ(placed(hulls, {{0}, {1}}), beside);
}

TEST(StripPlacerTest, APieceWiderThanTheStripIsNotPlaced)
{
    const StripPlacer placer({square(10), square(40)}, true, 30);
    std::vector<StripPlacer::Placed> out;
    EXPECT_FALSE(placer.place({{0}, {1}}, out, [] { return false; }));
}

TEST(StripPlacerTest, TurnedAndReversedPairsShareTheirNoFitPolygons)
{
    // An L, a U and a notched plate in all quarter turns, placed in a mixed
    // order: told which shapes are turns of one piece, the placer derives
    // most no-fit polygons from others and must place exactly as without.
    const std::vector<ClipperLib::Path> pieces{
        {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}},
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},
        {{0, 0}, {17, 0}, {17, 9}, {11, 9}, {11, 4}, {6, 4}, {6, 12}, {0, 12}},
    };
    std::vector<ClipperLib::Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    for (int p = 0; p < int(pieces.size()); ++p) {
        for (int q = 0; q < 4; ++q) {
            ClipperLib::Path r;
            for (const ClipperLib::IntPoint &v : pieces[p]) {
                ClipperLib::IntPoint t = v;
                for (int k = 0; k < q; ++k)
                    t = ClipperLib::IntPoint(-t.Y, t.X);
                r.push_back(t);
            }
            shapes.push_back(r);
            turns.push_back({p, q});
        }
    }
    std::vector<std::vector<int>> choices;
    for (int k = 0; k < 14; ++k) {
        const int p = (k * 5) % 3;
        choices.push_back(k % 3 == 0 ? std::vector<int>{4 * p, 4 * p + 1, 4 * p + 2, 4 * p + 3}
                                     : std::vector<int>{4 * p + (k % 4)});
    }
    for (bool convex : {false, true}) {
        std::vector<ClipperLib::Path> used = shapes;
        if (convex)
            for (ClipperLib::Path &s : used)
                s = StripPlacer::convexHull(s);
        const StripPlacer shared(used, convex, 45, turns);
        const StripPlacer apart(used, convex, 45);
        EXPECT_EQ(placed(shared, choices), placed(apart, choices)) << (convex ? "hulls" : "exact");
    }
}

// Where the placer says a pair's depth is the same either way round (two
// pieces, or one piece half a turn apart), it is, to the bit, at offsets in
// and around their no-fit polygon, before and after the pair gets a depth
// field: the separator sums one way's depths for the other's.
TEST(StripPlacerTest, DepthIsTheSameEitherWayRoundWhereSaidSo)
{
    const std::vector<ClipperLib::Path> pieces{
        {{0, 0}, {200, 0}, {200, 50}, {50, 50}, {50, 200}, {0, 200}},
        {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}},
    };
    // Both pieces in every turn, and the first piece twice more, equal to it.
    std::vector<ClipperLib::Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    for (int p : {0, 1, 0})
        addEveryQuarterTurn(pieces[std::size_t(p)], p, shapes, turns);
    const StripPlacer placer(shapes, false, 1000, turns);
    std::mt19937 rng(5);
    std::uniform_int_distribution<ClipperLib::cInt> offset(-350, 350);
    int said = 0, deep = 0;
    for (int a = 0; a < int(shapes.size()); ++a)
        for (int b = 0; b < int(shapes.size()); ++b) {
            const bool twoPieces = turns[std::size_t(a)].piece != turns[std::size_t(b)].piece;
            const bool halfTurn = ((turns[std::size_t(b)].quarterTurns - turns[std::size_t(a)].quarterTurns) & 3) == 2;
            if (twoPieces || halfTurn)
                EXPECT_TRUE(placer.sameDepthEitherWay(a, b)) << a << "," << b;
            if (!placer.sameDepthEitherWay(a, b))
                continue;
            ++said;
            for (int k = 0; k < 1500; ++k) {
                const ClipperLib::IntPoint v(offset(rng), offset(rng));
                const double one = placer.penetration(a, b, v);
                deep += one > 0.0 ? 1 : 0;
                ASSERT_EQ(one, placer.penetration(b, a, ClipperLib::IntPoint(-v.X, -v.Y))) << a << "," << b << " at " << v.X << "," << v.Y;
            }
        }
    // Pairs of the two pieces either way (8 x 4 x 2) and of one piece half a
    // turn apart (8 x 2 and 4 x 1); a fair share of the offsets overlap.
    EXPECT_EQ(said, 84);
    EXPECT_GT(deep, said * 1500 / 5);
    // Hulls are summed afresh each way round: never said.
    const StripPlacer hulls(shapes, true, 1000, turns);
    EXPECT_FALSE(hulls.sameDepthEitherWay(0, 4));
}

TEST(StripPlacerTest, APieceGoesWhereItTouchesTwoNeighboursAtOnce)
{
    // Two triangles leave a wedge between their slopes, open to the right.
    // A square fits its tip where it touches both slopes at once: at (5, 35),
    // a crossing of the two no-fit polygons' edges, a vertex of neither and
    // on no edge of the strip.
    const ClipperLib::Path below{{0, 0}, {40, 0}, {0, 40}}, above{{0, 40}, {40, 80}, {0, 80}};
    const std::vector<ClipperLib::IntPoint> expected{{0, 0}, {0, 0}, {5, 35}};
    for (bool convex : {false, true}) {
        const StripPlacer placer({below, above, square(10)}, convex, 80);
        EXPECT_EQ(placed(placer, {{0}, {1}, {2}}), expected) << (convex ? "hulls" : "exact");
    }
}

TEST(StripPlacerTest, EqualPiecesShareTheirNoFitPolygons)
{
    // Six equal notched plates and two equal U shapes: told they are two
    // pieces, the placer keeps one no-fit polygon per pair of pieces (plate
    // and plate, plate and U either way round, U and U) instead of one per
    // pair of shapes, and places exactly as it does with every shape its own
    // piece.
    const ClipperLib::Path plate{{0, 0}, {17, 0}, {17, 9}, {11, 9}, {11, 4}, {6, 4}, {6, 12}, {0, 12}};
    const ClipperLib::Path u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    std::vector<ClipperLib::Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    std::vector<std::vector<int>> choices;
    for (int k = 0; k < 8; ++k) {
        const bool isU = k == 2 || k == 5;
        shapes.push_back(isU ? u : plate);
        turns.push_back({isU ? 1 : 0, 0});
        choices.push_back({k});
    }
    const StripPlacer shared(shapes, false, 45, turns);
    const StripPlacer apart(shapes, false, 45);
    EXPECT_EQ(placed(shared, choices), placed(apart, choices));
    EXPECT_EQ(shared.storedNoFitPolygons(), 3u);
    // Every ordered pair of shapes placed before another: 28 pairs, each its own.
    EXPECT_EQ(apart.storedNoFitPolygons(), 28u);
}

// A contact place lies on the pair's no-fit polygon: the orbiter there does
// not overlap the stationary shape (beyond the unit of rounding) and comes
// within two units of it, all round concave, holed and turned pairs.
TEST(StripPlacerTest, ContactPlacesTouchWithoutOverlapping)
{
    using ClipperLib::cInt;
    using ClipperLib::IntPoint;
    using ClipperLib::Path;
    const Path l{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
    const Path c{{0, 0}, {70, 0}, {70, 70}, {45, 70}, {45, 60}, {60, 60}, {60, 10}, {10, 10}, {10, 60}, {25, 60}, {25, 70}, {0, 70}};
    const Path slant{{0, 0}, {50, 7}, {38, 31}, {9, 22}};
    auto turned = [](Path ring, int quarters) {
        for (IntPoint &v : ring)
            for (int q = 0; q < quarters; ++q)
                v = IntPoint(-v.Y, v.X);
        return ring;
    };
    std::vector<Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    const std::vector<Path> pieces{l, c, slant, square(30)};
    for (int p = 0; p < int(pieces.size()); ++p)
        for (int q = 0; q < 4; ++q) {
            shapes.push_back(turned(pieces[std::size_t(p)], q));
            turns.push_back({p, q});
        }
    const StripPlacer placer(shapes, false, 1000, turns);
    auto moved = [](Path ring, const IntPoint &by) {
        for (IntPoint &v : ring)
            v = IntPoint(v.X + by.X, v.Y + by.Y);
        return ring;
    };
    auto shared = [](const Path &a, const Path &b) {
        ClipperLib::Clipper clip;
        clip.AddPath(a, ClipperLib::ptSubject, true);
        clip.AddPath(b, ClipperLib::ptClip, true);
        ClipperLib::Paths common;
        clip.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        double area = 0.0;
        for (const Path &r : common)
            area += std::fabs(ClipperLib::Area(r));
        return area;
    };
    auto offset = [](const Path &ring, double by) {
        ClipperLib::ClipperOffset o;
        o.AddPath(ring, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        o.Execute(out, by);
        return out.empty() ? Path() : out.front();
    };
    const int pairs[][2] = {{0, 1}, {4, 12}, {5, 13}, {8, 6}, {3, 10}, {12, 4}, {9, 9}};
    for (const auto &pair : pairs) {
        const Path &a = shapes[std::size_t(pair[0])], &b = shapes[std::size_t(pair[1])];
        const Path deep = offset(a, -2.0);
        for (int k = 0; k <= 40; ++k) {
            const IntPoint at = placer.contact(pair[0], pair[1], k / 40.0);
            EXPECT_EQ(placer.penetration(pair[0], pair[1], at), 0.0) << pair[0] << "," << pair[1] << " at " << k;
            EXPECT_EQ(shared(deep, moved(b, at)), 0.0) << pair[0] << "," << pair[1] << " at " << k;
            EXPECT_GT(shared(a, moved(offset(b, 2.0), at)), 0.0) << pair[0] << "," << pair[1] << " at " << k;
        }
    }
}

// One more piece among pieces as they lie: the leftmost free place within
// the length in the best of its shapes (a bar fits the U's hollow only
// upright); none when the length leaves no room.
TEST(StripPlacerTest, InsertFindsTheLeftmostRoomWithinTheLength)
{
    const ClipperLib::Path u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const ClipperLib::Path lying{{0, 0}, {20, 0}, {20, 8}, {0, 8}}, upright{{0, 0}, {8, 0}, {8, 20}, {0, 20}};
    const StripPlacer placer({u, square(30), lying, upright, square(12)}, false, 30);
    const std::vector<StripPlacer::Placed> pile{{0, {0, 0}}, {1, {30, 0}}};
    const auto never = [] { return false; };
    struct Case
    {
        const char *what;
        std::vector<int> shapes;
        ClipperLib::cInt length;
        bool fits;
        int shape;
        ClipperLib::IntPoint at;
    };
    const Case cases[] = {
        {"the bar upright in the hollow", {2, 3}, 60, true, 3, {10, 10}},
        {"the bar lying beyond the pile", {2}, 80, true, 2, {60, 0}},
        {"the lying bar, no room within the length", {2}, 79, false, -1, {}},
        {"a square wider than the hollow", {4}, 60, false, -1, {}},
        {"the square just within the length", {4}, 72, true, 4, {60, 0}},
    };
    for (const Case &c : cases) {
        StripPlacer::Placed where;
        EXPECT_EQ(placer.insert(pile, c.shapes, c.length, where, never), c.fits) << c.what;
        if (c.fits) {
            EXPECT_EQ(where.shape, c.shape) << c.what;
            EXPECT_EQ(where.at, c.at) << c.what;
        }
    }
}

TEST(StripPlacerTest, RoughDepthNeverCallsAnOverlapClearNorOverstatesIt)
{
    // Concave pieces in all quarter turns: an L, a U whose hollow holds a
    // square (a no-fit polygon with a hole), a notched plate, the square.
    // Over a grid of offsets around every pair: wherever the exact depth
    // is above 0 the rough one is too, and never above the exact one by
    // more than its half unit of doubt and a unit of rounding.
    const std::vector<ClipperLib::Path> pieces{
        {{0, 0}, {200, 0}, {200, 50}, {50, 50}, {50, 200}, {0, 200}},
        {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}},
        {{0, 0}, {170, 0}, {170, 90}, {110, 90}, {110, 40}, {60, 40}, {60, 120}, {0, 120}},
        square(80),
    };
    std::vector<ClipperLib::Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    for (int p = 0; p < int(pieces.size()); ++p)
        addEveryQuarterTurn(pieces[std::size_t(p)], p, shapes, turns);
    const StripPlacer placer(shapes, false, 1000, turns);
    int overlapping = 0;
    for (int s = 0; s < int(shapes.size()); ++s)
        for (int o = 0; o < int(shapes.size()); ++o)
            for (ClipperLib::cInt y = -330; y <= 330; y += 15)
                for (ClipperLib::cInt x = -330; x <= 330; x += 15) {
                    const ClipperLib::IntPoint at(x, y);
                    const double exact = placer.penetration(s, o, at), rough = placer.roughPenetration(s, o, at);
                    overlapping += exact > 0.0 ? 1 : 0;
                    if (exact > 0.0)
                        ASSERT_GT(rough, 0.0) << s << " " << o << " at " << x << "," << y;
                    ASSERT_LE(rough, std::max(exact, 0.5) + 1.0) << s << " " << o << " at " << x << "," << y;
                }
    // The table meets overlaps at all, the hollow's clear places as well.
    EXPECT_GT(overlapping, 10000);
    const int u = 4, squareShape = 12;
    EXPECT_EQ(placer.penetration(u, squareShape, {110, 110}), 0.0);
    EXPECT_GT(placer.roughPenetration(u, squareShape, {110, 110}), 0.0);
}
