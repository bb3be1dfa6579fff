#include "nesting/InscribedCircles.h"

#include "nesting/QuarterTurn.h"
#include "nesting/RingBands.h"
#include "nesting/ShapeTurns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

namespace {

constexpr double kMostEdgeDistances = 4e6;
// Of a pair's radii: a margin far beyond the rounding of their distance.
constexpr double kRootMargin = 1e-9;

} // namespace

InscribedCircles::InscribedCircles(const ClipperLib::Path &ring, int count, double smallest, int grid)
{
    const std::size_t n = ring.size();
    if (n < 3 || count <= 0 || grid < 2)
        return;
    const ClipperLib::IntRect box = boundsOf(ring);
    const cInt minX = box.left, minY = box.top;
    // Per grid point inside the ring: how far what is left free is (the
    // edges, then the circles found so far too).
    struct Candidate
    {
        IntPoint at;
        double free;
    };
    // A long ring gets fewer grid points: some million edge distances at most.
    grid = std::min(grid, std::max(8, int(std::sqrt(kMostEdgeDistances / double(n)))));
    std::vector<Candidate> candidates;
    // Banded: a ring of many thousand vertices costs a few edges a point.
    const RingBands bands(ring);
    const double w = double(box.right - box.left), h = double(box.bottom - box.top);
    for (int j = 0; j <= grid; ++j)
        for (int i = 0; i <= grid; ++i) {
            const IntPoint p(minX + cInt(std::llround(w * i / grid)), minY + cInt(std::llround(h * j / grid)));
            if (bands.pointIn(ring, p) != 1)
                continue;
            const double nearest = bands.nearestSquared(ring.data(), n, p, std::numeric_limits<double>::infinity());
            // Rounded down a unit: the circle stays inside the ring.
            const double d = std::sqrt(nearest) - 1.0;
            if (d > 0.0)
                candidates.push_back({p, d});
        }
    while (int(list.size()) < count) {
        const auto best = std::max_element(candidates.begin(), candidates.end(),
                                           [](const Candidate &a, const Candidate &b) { return a.free < b.free; });
        if (best == candidates.end() || best->free < smallest || best->free <= 0.0)
            break;
        const Circle c{best->at, best->free};
        list.push_back(c);
        for (Candidate &k : candidates) {
            const double dx = double(k.at.X - c.centre.X), dy = double(k.at.Y - c.centre.Y);
            k.free = std::min(k.free, std::sqrt(dx * dx + dy * dy) - c.radius);
        }
    }
    cover();
}

void InscribedCircles::cover()
{
    left = top = 0;
    right = bottom = -1;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Circle &c = list[k];
        const cInt r = cInt(std::ceil(c.radius));
        left = k == 0 ? c.centre.X - r : std::min(left, c.centre.X - r);
        top = k == 0 ? c.centre.Y - r : std::min(top, c.centre.Y - r);
        right = k == 0 ? c.centre.X + r : std::max(right, c.centre.X + r);
        bottom = k == 0 ? c.centre.Y + r : std::max(bottom, c.centre.Y + r);
    }
}

InscribedCircles InscribedCircles::turned(int quarters) const
{
    InscribedCircles out;
    out.list.reserve(list.size());
    for (const Circle &c : list) {
        out.list.push_back({quarterTurned(c.centre, quarters), c.radius});
    }
    out.cover();
    return out;
}

double InscribedCircles::overlapDepth(const InscribedCircles &other, const IntPoint &offset) const
{
    if (list.empty() || other.list.empty())
        return 0.0;
    // Only circles that reach into the box the other's cover are paired:
    // where two pieces' boxes just overlap, most are not.
    const double oLeft = double(other.left + offset.X), oRight = double(other.right + offset.X);
    const double oTop = double(other.top + offset.Y), oBottom = double(other.bottom + offset.Y);
    const double largest = other.list.front().radius;
    double deepest = 0.0;
    for (const Circle &a : list) {
        // Largest first: once no pair can be deeper, none after is.
        if (a.radius + largest <= deepest)
            break;
        const double ax = double(a.centre.X), ay = double(a.centre.Y);
        const double gx = std::max({oLeft - ax, ax - oRight, 0.0}), gy = std::max({oTop - ay, ay - oBottom, 0.0});
        if (gx * gx + gy * gy >= a.radius * a.radius)
            continue;
        for (const Circle &b : other.list) {
            const double sum = a.radius + b.radius;
            if (sum <= deepest)
                break;
            const double dx = double(b.centre.X + offset.X) - ax, dy = double(b.centre.Y + offset.Y) - ay;
            const double d2 = dx * dx + dy * dy;
            // The root only of a pair that may be deeper: one whose centres
            // lie farther apart than sum - deepest (by far more than the
            // rounding) leaves deepest as it is.
            const double reach = sum - deepest + kRootMargin * sum;
            if (d2 < sum * sum && d2 < reach * reach)
                deepest = std::max(deepest, sum - std::sqrt(d2));
        }
    }
    return deepest;
}

} // namespace nesting
