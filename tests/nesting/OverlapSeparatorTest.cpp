#include "nesting/OverlapSeparator.h"
#include "nesting/PlacementCheck.h"
#include "nesting/RegionArea.h"
#include "nesting/ShapeTurns.h"
#include "nesting/StripPlacer.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using nesting::OverlapSeparator;
using nesting::StripPlacer;

namespace {

Path rect(cInt w, cInt h)
{
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// Quarter turns of integer outlines stay exact.
Path quarterTurned(const Path &ring, int quarters)
{
    return nesting::turned(ring, quarters * kPi / 2);
}

double sharedArea(const Path &a, const Path &b)
{
    return nesting::clippedArea({a}, {b}, ClipperLib::ctIntersection);
}

// An L, a U, a C whose mouth is narrower than its hollow (the square below
// fits inside it only: a hole in their no-fit polygon), a slanted
// quadrilateral and a square.
const Path kL{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
const Path kU{{0, 0}, {60, 0}, {60, 60}, {40, 60}, {40, 20}, {20, 20}, {20, 60}, {0, 60}};
const Path kC{{0, 0}, {70, 0}, {70, 70}, {45, 70}, {45, 60}, {60, 60}, {60, 10}, {10, 10}, {10, 60}, {25, 60}, {25, 70}, {0, 70}};
const Path kSlant{{0, 0}, {50, 7}, {38, 31}, {9, 22}};
const Path kSquare = rect(30, 30);
const Path kWedge{{0, 0}, {60, 0}, {0, 37}};

// A disc of many edges: the separator ranks its samples by inscribed
// circles before measuring them exactly.
Path disc(double radius, int edges)
{
    Path ring;
    for (int k = 0; k < edges; ++k) {
        const double a = 2.0 * kPi * k / edges;
        ring.emplace_back(cInt(std::llround(radius * (1.0 + std::cos(a)))), cInt(std::llround(radius * (1.0 + std::sin(a)))));
    }
    return ring;
}

} // namespace

// The penetration from the exact no-fit polygon is positive where Clipper
// finds a shared area (up to the unit a no-fit polygon's crossings are
// rounded by, which the layouts' check allows too), over a grid of offsets
// of concave, holed and turned pairs; and it is a least distance: moved by
// less in any of 16 directions, the pair still overlaps, while moved by the
// way out it gives, the pair is clear.
TEST(OverlapSeparatorTest, PairPenetrationAgreesWithClipperIntersection)
{
    const std::vector<Path> pieces{kL, kU, kC, kSlant, kSquare};
    std::vector<Path> shapes;
    std::vector<StripPlacer::ShapeTurn> turns;
    for (int p = 0; p < int(pieces.size()); ++p)
        for (int q = 0; q < 4; ++q) {
            shapes.push_back(quarterTurned(pieces[std::size_t(p)], q));
            turns.push_back({p, q});
        }
    const StripPlacer placer(shapes, false, 1000, turns);
    struct Pair
    {
        const char *what;
        int stationary, orbiter;
    };
    const Pair pairs[] = {
        {"L and L turned", 0, 1},      {"U and square", 4, 16},          {"C and square (hole)", 8, 16},
        {"C turned and square", 11, 17}, {"slant and U turned", 12, 6},  {"L turned and slant turned", 3, 14},
        {"square and C", 16, 8},
    };
    int overlapping = 0, apart = 0;
    for (const Pair &p : pairs) {
        const Path &a = shapes[std::size_t(p.stationary)], &b = shapes[std::size_t(p.orbiter)];
        const ClipperLib::IntRect ba = nesting::boundsOf(a), bb = nesting::boundsOf(b);
        // The stationary shape less its outer two units (one of rounding the
        // crossings, one of rounding this offset): shared area with it is an
        // overlap deeper than the rounding.
        ClipperLib::ClipperOffset shrink;
        shrink.AddPath(a, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths shrunk;
        shrink.Execute(shrunk, -2.0);
        const Path deep = nesting::largestRing(shrunk);
        for (cInt x = ba.left - bb.right - 3; x <= ba.right - bb.left + 3; x += 3)
            for (cInt y = ba.top - bb.bottom - 3; y <= ba.bottom - bb.top + 3; y += 3) {
                const double pen = placer.penetration(p.stationary, p.orbiter, IntPoint(x, y));
                const Path movedB = nesting::moved(b, x, y);
                if (pen <= 0.0) {
                    // Apart, or touching within a unit.
                    EXPECT_EQ(sharedArea(deep, movedB), 0.0) << p.what << " at " << x << ", " << y;
                    ++apart;
                    continue;
                }
                EXPECT_GT(sharedArea(a, movedB), 0.0) << p.what << " at " << x << ", " << y << ": " << pen;
                ++overlapping;
                // Capped: the cap when the depth is beyond it, else the depth.
                EXPECT_EQ(placer.penetration(p.stationary, p.orbiter, IntPoint(x, y), nullptr, pen + 5.0), pen);
                if (pen > 4.0) {
                    EXPECT_EQ(placer.penetration(p.stationary, p.orbiter, IntPoint(x, y), nullptr, pen / 2), pen / 2);
                }
                // The way out it gives is as long as the depth and a unit,
                // and ends clear of the stationary shape.
                IntPoint exit;
                ASSERT_EQ(placer.penetration(p.stationary, p.orbiter, IntPoint(x, y), &exit), pen);
                EXPECT_NEAR(std::hypot(double(exit.X), double(exit.Y)), pen + 1.0, 1.0) << p.what << " at " << x << ", " << y;
                EXPECT_EQ(placer.penetration(p.stationary, p.orbiter, IntPoint(x + exit.X, y + exit.Y)), 0.0)
                    << p.what << " at " << x << ", " << y << " moved by " << exit.X << ", " << exit.Y;
                EXPECT_EQ(sharedArea(deep, nesting::moved(b, x + exit.X, y + exit.Y)), 0.0) << p.what << " at " << x << ", " << y;
                // Less than the distance (less the unit the no-fit polygon's
                // crossings may be rounded by) leaves them overlapping.
                const double less = pen - 1.5;
                for (int k = 0; k < 16 && less > 0.0; ++k) {
                    const double angle = k * kPi / 8;
                    const cInt dx = cInt(std::trunc(less * std::cos(angle))), dy = cInt(std::trunc(less * std::sin(angle)));
                    EXPECT_GT(sharedArea(a, nesting::moved(b, x + dx, y + dy)), 0.0) << p.what << " at " << x << ", " << y;
                }
            }
    }
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(apart, 500);
}

// For two rectangles the least way out is the smaller of the overlaps along
// the axes.
TEST(OverlapSeparatorTest, RectanglesPenetrateByTheirSmallerAxisOverlap)
{
    const StripPlacer placer({rect(40, 20), rect(10, 30)}, false, 1000);
    struct Case
    {
        IntPoint at;
        double expected;
    };
    const Case cases[] = {
        {{0, 0}, 10.0},   // x: 10 (the narrow one's width), y: 20
        {{35, 5}, 5.0},   // x: 5
        {{15, -25}, 5.0}, // y: 5
        {{20, 8}, 12.0},  // y: 12, x: 20
        {{40, 0}, 0.0},   // touching
        {{-10, 0}, 0.0},
        {{5, 20}, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(placer.penetration(0, 1, c.at), c.expected) << c.at.X << ", " << c.at.Y;
}

// Known overlapping layouts, every piece piled at the strip's start, are
// moved apart within the given length; the result passes the same check
// layouts pass before they are shown.
TEST(OverlapSeparatorTest, SeparatesAPileIntoAStripThatHoldsIt)
{
    struct Case
    {
        const char *what;
        std::vector<Path> pieces;
        cInt width, length;
    };
    const Case cases[] = {
        {"six squares in a 2 x 3 strip with 5 % spare", {kSquare, kSquare, kSquare, kSquare, kSquare, kSquare}, 60, 95},
        {"six squares in a 2 x 3 strip with none spare", {kSquare, kSquare, kSquare, kSquare, kSquare, kSquare}, 60, 90},
        {"four slanted triangles pairing into two rectangles, none spare", {kWedge, kWedge, kWedge, kWedge}, 37, 120},
        {"an L, a U, a C, a slant and two squares", {kL, kU, kC, kSlant, kSquare, kSquare}, 100, 150},
        {"six discs of 48 edges in a 2 x 3 strip with 5 % spare", std::vector<Path>(6, disc(1000.0, 48)), 4000, 6300},
    };
    for (const Case &c : cases) {
        std::vector<Path> shapes;
        std::vector<StripPlacer::ShapeTurn> turns;
        std::vector<std::vector<int>> choices;
        std::vector<ClipperLib::IntRect> boxes;
        for (int p = 0; p < int(c.pieces.size()); ++p) {
            choices.emplace_back();
            for (int q = 0; q < 4; ++q) {
                choices.back().push_back(int(shapes.size()));
                shapes.push_back(quarterTurned(c.pieces[std::size_t(p)], q));
                boxes.push_back(nesting::boundsOf(shapes.back()));
                turns.push_back({p, q});
            }
        }
        const StripPlacer placer(shapes, false, c.width, turns);
        OverlapSeparator separator(placer, choices, boxes, boxes, c.width, 7);
        OverlapSeparator::Layout layout;
        for (const std::vector<int> &ch : choices)
            layout.push_back({ch.front(), IntPoint(0, 0)});
        ASSERT_GT(separator.overlap(layout), 0.0) << c.what;
        ASSERT_TRUE(separator.separate(layout, c.length, 2000, [] { return false; })) << c.what;
        EXPECT_EQ(separator.overlap(layout), 0.0) << c.what;
        EXPECT_LE(separator.usedLength(layout), c.length) << c.what;
        std::vector<nesting::PlacedOutline> placed;
        for (const StripPlacer::Placed &p : layout) {
            const Path outline = nesting::moved(shapes[std::size_t(p.shape)], p.at.X, p.at.Y);
            placed.push_back({outline, nesting::overlapGuard(outline)});
            for (const IntPoint &v : outline)
                EXPECT_LE(v.X, c.length) << c.what;
        }
        const nesting::PlacementCheckReport report = nesting::checkPlacement(placed, c.width);
        EXPECT_TRUE(report.sound()) << c.what << ": " << report.overlappingPairs << " overlapping, " << report.outside << " outside";
    }
}

// Pieces that stick out of the strip, none overlapping another (a 2 x 3 grid
// of squares spread beyond the end and the edge), are brought inside and
// apart: sticking out counts until none does.
TEST(OverlapSeparatorTest, BringsPiecesThatStickOutIntoTheStrip)
{
    std::vector<Path> shapes;
    std::vector<std::vector<int>> choices;
    for (int p = 0; p < 6; ++p) {
        choices.push_back({p});
        shapes.push_back(kSquare);
    }
    std::vector<ClipperLib::IntRect> boxes(shapes.size(), nesting::boundsOf(kSquare));
    const StripPlacer placer(shapes, false, 60);
    OverlapSeparator separator(placer, choices, boxes, boxes, 60, 11);
    OverlapSeparator::Layout layout;
    for (int p = 0; p < 6; ++p)
        layout.push_back({p, IntPoint(p / 2 * 34, p % 2 * 33)});
    const cInt length = 92;
    ASSERT_EQ(separator.overlap(layout), 0.0);
    ASSERT_DOUBLE_EQ(separator.overhang(layout, length), 3.0 + 3.0 + 6.0 + std::hypot(6.0, 3.0)); // two above, one beyond, one at the corner
    ASSERT_TRUE(separator.separate(layout, length, 2000, [] { return false; }));
    EXPECT_EQ(separator.overlap(layout), 0.0);
    EXPECT_EQ(separator.overhang(layout, length), 0.0);
    std::vector<nesting::PlacedOutline> placed;
    for (const StripPlacer::Placed &p : layout) {
        EXPECT_TRUE(p.at.X >= 0 && p.at.X + 30 <= length && p.at.Y >= 0 && p.at.Y + 30 <= 60) << p.at.X << ", " << p.at.Y;
        const Path outline = nesting::moved(shapes[std::size_t(p.shape)], p.at.X, p.at.Y);
        placed.push_back({outline, nesting::overlapGuard(outline)});
    }
    EXPECT_TRUE(nesting::checkPlacement(placed, 60).sound());
}

// Three squares in a row, the middle one overlapping both neighbours by a
// sliver: it cannot leave one without going into the other, so moving it
// alone never clears the row. Pushed apart, the neighbours make way and the
// slack at the strip's end travels along the row; with no slack the layout
// is left as it was. (Each side in ten edges: slivers are pushed apart
// where pieces have many edges.)
TEST(OverlapSeparatorTest, SliversArePushedApartAlongARow)
{
    const cInt side = 1000000, sliver = 10;
    Path square;
    for (int k = 0; k < 40; ++k) {
        const cInt along = side * (k % 10) / 10;
        const IntPoint corner[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        const IntPoint step[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        square.emplace_back(corner[k / 10].X + step[k / 10].X * along, corner[k / 10].Y + step[k / 10].Y * along);
    }
    std::vector<Path> shapes(3, square);
    const std::vector<std::vector<int>> choices{{0}, {1}, {2}};
    const std::vector<ClipperLib::IntRect> boxes(3, nesting::boundsOf(square));
    const StripPlacer placer(shapes, false, side);
    struct Case
    {
        cInt length;
        bool clears;
    };
    for (const Case &c : {Case{3 * side + 100, true}, Case{3 * side - 1, false}}) {
        OverlapSeparator separator(placer, choices, boxes, boxes, side, 3);
        const OverlapSeparator::Layout wedged{{0, IntPoint(0, 0)}, {1, IntPoint(side - sliver, 0)}, {2, IntPoint(2 * side - 2 * sliver, 0)}};
        OverlapSeparator::Layout layout = wedged;
        ASSERT_GT(separator.overlap(layout), 0.0);
        // No rounds of moves: only the push acts.
        EXPECT_EQ(separator.separate(layout, c.length, 0, [] { return false; }), c.clears) << c.length;
        if (!c.clears) {
            EXPECT_EQ(separator.overlap(layout), separator.overlap(wedged));
            continue;
        }
        EXPECT_EQ(separator.overlap(layout), 0.0);
        EXPECT_EQ(separator.overhang(layout, c.length), 0.0);
        std::vector<nesting::PlacedOutline> placed;
        for (const StripPlacer::Placed &p : layout) {
            const Path outline = nesting::moved(square, p.at.X, p.at.Y);
            placed.push_back({outline, nesting::overlapGuard(outline)});
        }
        EXPECT_TRUE(nesting::checkPlacement(placed, side).sound());
    }
}

// Each edge of the ring cut into so many: pieces of many edges take the
// separator's ranked path.
Path withEdgesCut(const Path &ring, int pieces)
{
    Path out;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const IntPoint &a = ring[k], &b = ring[(k + 1) % ring.size()];
        for (int q = 0; q < pieces; ++q)
            out.emplace_back(a.X + (b.X - a.X) * q / pieces, a.Y + (b.Y - a.Y) * q / pieces);
    }
    return out;
}

// A frame filling the strip but for two pockets, a wide one and a tall one,
// and the two pieces that fill them, each lying in the other's pocket: no
// room is left anywhere, so a piece moved alone only trades one overlap for
// another, which pays only once the weights have grown over some rounds.
// Trading places takes both to their pockets in one round. (Every edge cut
// in ten: trades are made where pieces have many edges.)
TEST(OverlapSeparatorTest, PiecesInEachOthersPocketsTradePlaces)
{
    // The pockets a unit larger than their pieces each way: an exact fit
    // would be a single point.
    const Path frame{{0, 0}, {102, 0}, {102, 40}, {82, 40}, {82, 9}, {61, 9}, {61, 40}, {41, 40}, {41, 19}, {10, 19}, {10, 40}, {0, 40}};
    const std::vector<Path> shapes{withEdgesCut(frame, 10), withEdgesCut(rect(30, 20), 10), withEdgesCut(rect(20, 30), 10)};
    const std::vector<std::vector<int>> choices{{0}, {1}, {2}};
    std::vector<ClipperLib::IntRect> boxes;
    for (const Path &s : shapes)
        boxes.push_back(nesting::boundsOf(s));
    const cInt width = 40, length = 102;
    const StripPlacer placer(shapes, false, width);
    ASSERT_GE(placer.meanEdges(), 32.0);
    const OverlapSeparator::Layout swapped{{0, IntPoint(0, 0)}, {1, IntPoint(61, 20)}, {2, IntPoint(10, 10)}};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        OverlapSeparator separator(placer, choices, boxes, boxes, width, seed);
        OverlapSeparator::Layout layout = swapped;
        ASSERT_GT(separator.overlap(layout), 0.0);
        ASSERT_TRUE(separator.separate(layout, length, 1, [] { return false; })) << "seed " << seed;
        std::vector<nesting::PlacedOutline> placed;
        for (const StripPlacer::Placed &p : layout) {
            const Path outline = nesting::moved(shapes[std::size_t(p.shape)], p.at.X, p.at.Y);
            placed.push_back({outline, nesting::overlapGuard(outline)});
        }
        EXPECT_TRUE(nesting::checkPlacement(placed, width).sound()) << "seed " << seed;
        // Each in its own pocket.
        EXPECT_TRUE(layout[1].at.X >= 10 && layout[1].at.X <= 11 && layout[1].at.Y >= 19) << "seed " << seed;
        EXPECT_TRUE(layout[2].at.X >= 61 && layout[2].at.X <= 62 && layout[2].at.Y >= 9) << "seed " << seed;
    }
}
