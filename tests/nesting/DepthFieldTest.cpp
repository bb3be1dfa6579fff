#include "nesting/DepthField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Positive inside the region (the first ring less the others), negative
// outside, by a walk over every edge.
double signedDistance(const Paths &rings, const IntPoint &p)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const Path &r : rings)
        for (std::size_t i = 0; i < r.size(); ++i) {
            const IntPoint &a = r[i], &b = r[(i + 1) % r.size()];
            const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), len2 = dx * dx + dy * dy;
            const double u = std::clamp(len2 > 0 ? (double(p.X - a.X) * dx + double(p.Y - a.Y) * dy) / len2 : 0.0, 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(double(a.X) + u * dx - double(p.X), double(a.Y) + u * dy - double(p.Y)));
        }
    bool inside = ClipperLib::PointInPolygon(p, rings[0]) == 1;
    for (std::size_t h = 1; h < rings.size() && inside; ++h)
        inside = ClipperLib::PointInPolygon(p, rings[h]) == 0;
    return inside ? nearest : -nearest;
}

} // namespace

// A concave ring, a ring with a hole, a long thin one and one a few units
// across, in engine-sized and small units: at random points of the box, at
// the samples and beside them, the field's value lies within its slack of
// the exact signed distance, and the slack is a small part of the box.
TEST(DepthFieldTest, StaysWithinItsSlackOfTheExactDistance)
{
    struct Case
    {
        const char *what;
        Paths rings;
        int cells;
    };
    const Case cases[] = {
        {"an L", {{{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 4000}, {0, 4000}}}, 32},
        {"a square with a hole", {{{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}, {{3000, 3000}, {6000, 3000}, {6000, 6000}, {3000, 6000}}}, 32},
        {"a long thin slant", {{{0, 0}, {2000000, 30000}, {2000000, 70000}, {0, 40000}}}, 64},
        {"a triangle of a few units", {{{0, 0}, {5, 0}, {0, 3}}}, 32},
    };
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        IntRect box{c.rings[0][0].X, c.rings[0][0].Y, c.rings[0][0].X, c.rings[0][0].Y};
        for (const IntPoint &v : c.rings[0]) {
            box.left = std::min(box.left, v.X);
            box.right = std::max(box.right, v.X);
            box.top = std::min(box.top, v.Y);
            box.bottom = std::max(box.bottom, v.Y);
        }
        const nesting::DepthField field(box, c.cells, [&](const IntPoint &p) { return signedDistance(c.rings, p); });
        const double side = double(std::max(box.right - box.left, box.bottom - box.top));
        EXPECT_LE(field.slack(), 2.0 * side / c.cells + 4.0) << c.what;
        std::uniform_int_distribution<cInt> x(box.left, box.right), y(box.top, box.bottom);
        std::vector<IntPoint> points;
        for (int k = 0; k < 3000; ++k)
            points.emplace_back(x(rng), y(rng));
        for (const IntPoint &v : c.rings[0])
            points.push_back(v);
        for (const IntPoint &p : points) {
            const double exact = signedDistance(c.rings, p);
            ASSERT_LE(std::fabs(field.at(p) - exact), field.slack()) << c.what << " at " << p.X << ", " << p.Y << ": exact " << exact;
        }
    }
}
