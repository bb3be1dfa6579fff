#include "nesting/NoFitPolygon.h"

#include <algorithm>
#include <cmath>

namespace nesting {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Path open(const Path &closed)
{
    Path p = closed;
    if (p.size() > 1 && p.front() == p.back())
        p.pop_back();
    return p;
}

Path relativeTo(const Path &p, const IntPoint &origin)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(v.X - origin.X, v.Y - origin.Y));
    return r;
}

Path reflected(const Path &p)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(-v.X, -v.Y));
    return r;
}

Path translated(const Path &p, cInt dx, cInt dy)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(v.X + dx, v.Y + dy));
    return r;
}

// A point well inside a ring, or false when the ring is too thin to matter.
bool interiorPoint(const Path &ring, IntPoint &out)
{
    double scale = 0.0;
    for (const IntPoint &v : ring)
        scale = std::max(scale, double(std::max(std::llabs(v.X), std::llabs(v.Y))));
    const double delta = std::max(1.0, scale * 1e-9);
    Path outer = ring;
    if (!ClipperLib::Orientation(outer))
        ClipperLib::ReversePath(outer);
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outer, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths inner;
    offset.Execute(inner, -delta);
    for (const Path &p : inner) {
        if (p.size() < 3 || !ClipperLib::Orientation(p))
            continue;
        // The centre of the first corner's triangle stays inside the shrunk ring.
        const IntPoint &a = p[p.size() - 1], &b = p[0], &c = p[1];
        out = IntPoint((a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3);
        if (ClipperLib::PointInPolygon(out, outer) == 1)
            return true;
        out = b;
        return true;
    }
    return false;
}

double overlapArea(const Path &a, const Path &b)
{
    ClipperLib::Clipper c;
    c.AddPath(a, ClipperLib::ptSubject, true);
    c.AddPath(b, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const Path &p : out)
        area += ClipperLib::Area(p);
    return std::fabs(area);
}

} // namespace

NoFitPolygon computeNoFitPolygon(const Path &stationaryClosed, const Path &orbiterClosed)
{
    // Counter-clockwise for Clipper, so that the union below adds up.
    Path s = open(stationaryClosed);
    Path o = open(orbiterClosed);
    if (!ClipperLib::Orientation(s))
        ClipperLib::ReversePath(s);
    if (!ClipperLib::Orientation(o))
        ClipperLib::ReversePath(o);
    if (s.size() < 3 || o.size() < 3)
        return {};
    // Orbiter positions are those of its first vertex: A ⊕ (−(B − b0)).
    // Relative to the orbiter's first vertex as given, whatever the turning.
    const IntPoint o0 = orbiterClosed.front();
    const Path minusO = reflected(relativeTo(o, o0));

    Paths sweep;
    ClipperLib::MinkowskiSum(minusO, s, sweep, true);
    // The edge sweep leaves the inside of either outline open when the other
    // is smaller; both outlines placed once close it.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(sweep, ClipperLib::ptSubject, true);
    clipper.AddPath(translated(s, minusO.front().X, minusO.front().Y), ClipperLib::ptSubject, true);
    clipper.AddPath(translated(minusO, s.front().X, s.front().Y), ClipperLib::ptSubject, true);
    Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // Outer ring: the largest. Holes are kept only where the orbiter really
    // fits (the sweep can leave spurious ones).
    int outerIndex = -1;
    double outerArea = 0.0;
    for (int i = 0; i < int(merged.size()); ++i) {
        const double a = ClipperLib::Area(merged[i]);
        if (a > outerArea) {
            outerArea = a;
            outerIndex = i;
        }
    }
    if (outerIndex < 0)
        return {};

    const double sArea = std::fabs(ClipperLib::Area(s));
    NoFitPolygon result;
    result.push_back(merged[outerIndex]);
    for (int i = 0; i < int(merged.size()); ++i) {
        if (i == outerIndex || ClipperLib::Area(merged[i]) >= 0.0)
            continue;
        IntPoint at;
        if (!interiorPoint(merged[i], at))
            continue;
        const Path placed = translated(relativeTo(o, o0), at.X, at.Y);
        if (overlapArea(s, placed) <= sArea * 1e-9)
            result.push_back(merged[i]);
    }
    // libnest2d: outer clockwise, holes counter-clockwise, rings closed.
    for (Path &p : result) {
        ClipperLib::ReversePath(p);
        p.push_back(p.front());
    }
    return result;
}

} // namespace nesting
