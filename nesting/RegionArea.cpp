/*
 * Measures regions made of Clipper rings and brings single rings into the form the placer takes.
 * Results of Boolean operations go through the same signed sum as given regions.
 */
#include "nesting/RegionArea.h"

#include <cmath>

namespace nesting {

ClipperLib::Path closedClockwise(ClipperLib::Path ring)
{
    if (ring.size() < 3)
        return {};
    // Orientation is true for a ring of positive area, the counter-clockwise one.
    if (ClipperLib::Orientation(ring))
        ClipperLib::ReversePath(ring);
    ring.push_back(ring.front());
    return ring;
}

double regionArea(const ClipperLib::Paths &region)
{
    double area = 0.0;
    for (const ClipperLib::Path &p : region)
        area += ClipperLib::Area(p);
    // The sum is signed: an outline of 100 with a hole of -20 gives 80, as does -100 with 20.
    return std::fabs(area);
}

double clippedArea(const ClipperLib::Paths &a, const ClipperLib::Paths &b, ClipperLib::ClipType operation)
{
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(operation, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return regionArea(out);
}

} // namespace nesting
