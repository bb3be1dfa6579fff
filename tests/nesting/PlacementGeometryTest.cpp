/*
 * Checks the outline geometry that nesting builds on: bounding boxes, placement matrices, growing
 * by the spacing and the outline of a composite. The expected values are worked out by hand from
 * small rectangles, so a changed sign, axis or order of operations shows up as a wrong number.
 */
#include "nesting/OutlineGrowing.h"
#include "nesting/PlacementCompositePolygon.h"
#include "svg/context/Angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Nubex::Placement;

TEST(PlacementGeometryTest, BoundingBoxGivesLeastXGreatestXGreatestYLeastY)
{
    const PlacementPolygon p({{3, -2}, {7, 5}, {-1, 4}});
    double l = 0, r = 0, b = 0, t = 0;
    p.boundingBox(l, r, b, t);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(t, -2);
}

TEST(PlacementGeometryTest, PlacementTurnsThenMovesAndKeepsTheArea)
{
    const std::vector<Point3D> square{{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    // The right-hand factor acts first: (10, 0) turns to (0, -10) and then moves to (100, 40).
    // Swapping the factors would turn the translation as well.
    const Matrix4x4 m = Matrix4x4::translation(100, 50) * Matrix4x4::rotationZ(-kPi / 2);
    EXPECT_NEAR(m.rotation().z, -kPi / 2, 1e-12);
    const PlacementPolygon placed = PlacementPolygon(square).transform(m);
    EXPECT_NEAR(outlineArea(placed.points()), 40.0, 1e-9);
    double l = 0, r = 0, b = 0, t = 0;
    placed.boundingBox(l, r, b, t);
    EXPECT_NEAR(l, 100, 1e-9);
    EXPECT_NEAR(r, 104, 1e-9);
    EXPECT_NEAR(b, 50, 1e-9);
    EXPECT_NEAR(t, 40, 1e-9);
}

TEST(PlacementGeometryTest, GrowingByHalfTheSpacingWithRoundCorners)
{
    const std::vector<Point3D> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(growOutline(square, 0).size(), square.size());
    // Each side moves out by 2, half the spacing. The area gains 4 sides of 10 x 2 and four
    // quarter circles of radius 2, about 192.57 in all against 196 with square corners.
    const std::vector<Point3D> grown = growOutline(square, 4);
    double l = 0, r = 0, b = 0, t = 0;
    PlacementPolygon(grown).boundingBox(l, r, b, t);
    EXPECT_NEAR(l, -2, 1e-3);
    EXPECT_NEAR(r, 12, 1e-3);
    EXPECT_NEAR(t, -2, 1e-3);
    EXPECT_NEAR(b, 12, 1e-3);
    // Rounded: the corners are cut, so less than the 14 x 14 square.
    EXPECT_NEAR(outlineArea(grown), 100 + 4 * 10 * 2 + kPi * 4, 0.05);
    EXPECT_NEAR(outlineArea(square), 100, 1e-12);
}

TEST(PlacementGeometryTest, CompositeOfSeparatePartsIsNestedByTheirHull)
{
    PlacementCompositePolygon c;
    auto *a = new PlacementPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto *b = new PlacementPolygon({{30, 0}, {40, 0}, {40, 10}, {30, 10}});
    a->setArea(100);
    b->setArea(100);
    c.addPolygon(a);
    c.addPolygon(b);
    // The hull spans the gap from x = 10 to 30 as well, so it covers 40 x 10 = 400 while the two
    // parts cover only 200.
    EXPECT_NEAR(outlineArea(c.outline().points()), 400, 1e-9);
    EXPECT_EQ(c.outline().area(), 200) << "the pieces' own area, not the hull's";
    PlacementCompositePolygon other;
    EXPECT_NE(other.id(), c.id());
}
