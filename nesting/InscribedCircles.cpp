#include "nesting/InscribedCircles.h"

#include "nesting/RingBands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

InscribedCircles::InscribedCircles(const ClipperLib::Path &ring, int count, double smallest, int grid)
{
    const std::size_t n = ring.size();
    if (n < 3 || count <= 0 || grid < 2)
        return;
    cInt minX = ring[0].X, maxX = minX, minY = ring[0].Y, maxY = minY;
    for (const IntPoint &p : ring) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Per grid point inside the ring: how far its edges are, then how far
    // what is left free is (the edges and the circles found so far).
    struct Candidate
    {
        IntPoint at;
        double edges, free;
    };
    std::vector<Candidate> candidates;
    const double w = double(maxX - minX), h = double(maxY - minY);
    for (int j = 0; j <= grid; ++j)
        for (int i = 0; i <= grid; ++i) {
            const IntPoint p(minX + cInt(std::llround(w * i / grid)), minY + cInt(std::llround(h * j / grid)));
            if (ClipperLib::PointInPolygon(p, ring) != 1)
                continue;
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < n; ++k)
                nearest = nearerSquared(ring[k], ring[k + 1 == n ? 0 : k + 1], double(p.X), double(p.Y), nearest);
            // Rounded down a unit: the circle stays inside the ring.
            const double d = std::sqrt(nearest) - 1.0;
            if (d > 0.0)
                candidates.push_back({p, d, d});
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
}

InscribedCircles InscribedCircles::turned(int quarters) const
{
    InscribedCircles out;
    out.list.reserve(list.size());
    for (const Circle &c : list) {
        const IntPoint &v = c.centre;
        IntPoint t = v;
        switch (quarters & 3) {
        case 1: t = IntPoint(-v.Y, v.X); break;
        case 2: t = IntPoint(-v.X, -v.Y); break;
        case 3: t = IntPoint(v.Y, -v.X); break;
        default: break;
        }
        out.list.push_back({t, c.radius});
    }
    return out;
}

double InscribedCircles::overlapDepth(const InscribedCircles &other, const IntPoint &offset) const
{
    double deepest = 0.0;
    for (const Circle &a : list)
        for (const Circle &b : other.list) {
            const double reach = a.radius + b.radius - deepest;
            if (reach <= 0.0)
                continue;
            const double dx = double(b.centre.X + offset.X - a.centre.X), dy = double(b.centre.Y + offset.Y - a.centre.Y);
            const double d2 = dx * dx + dy * dy, sum = a.radius + b.radius;
            if (d2 >= sum * sum)
                continue;
            deepest = std::max(deepest, sum - std::sqrt(d2));
        }
    return deepest;
}

} // namespace nesting
