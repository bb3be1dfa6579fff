/*
 * Splits self-crossing outlines and grows outlines by a trip through Clipper's integers and back,
 * and measures areas directly on the points. Whatever makes the trip returns with z 0 and
 * grid-rounded coordinates; outlines returned early keep their exact points.
 */
#include "nesting/OutlineGrowing.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace Nubex {
namespace Placement {

namespace {

// Drops z; 1.23456 becomes 12345.
ClipperLib::Path toClipper(const std::vector<Point3D> &outline)
{
    ClipperLib::Path path;
    path.reserve(outline.size());
    for (const Point3D &p : outline)
        path.emplace_back(ClipperLib::cInt(p.x * kGrowingUnitsPerUnit), ClipperLib::cInt(p.y * kGrowingUnitsPerUnit));
    return path;
}

std::vector<Point3D> fromClipper(const ClipperLib::Path &path)
{
    std::vector<Point3D> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint &v : path)
        out.emplace_back(double(v.X) / kGrowingUnitsPerUnit, double(v.Y) / kGrowingUnitsPerUnit, 0.0);
    return out;
}

} // namespace

std::vector<std::vector<Point3D>> untangledOutline(const std::vector<Point3D> &outline)
{
    if (outline.size() < 3)
        return {outline};
    ClipperLib::Paths regions;
    // An outline that encloses nothing can yield no region, and is then also returned unchanged.
    ClipperLib::SimplifyPolygon(toClipper(outline), regions, ClipperLib::pftNonZero);
    // One region: the outline does not cross itself and stays as it is.
    if (regions.size() < 2)
        return {outline};
    std::vector<std::vector<Point3D>> out;
    for (const ClipperLib::Path &region : regions) {
        if (region.size() >= 3)
            out.push_back(fromClipper(region));
    }
    return out;
}

std::vector<Point3D> growOutline(const std::vector<Point3D> &outline, double spacing)
{
    // Negated so that a NaN spacing returns the outline too.
    if (!(spacing > 0.0))
        return outline;
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(toClipper(outline), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    // A spacing of 2 offsets by 10000 units, one drawing unit: two neighbours grown alike share
    // the gap.
    offset.Execute(grown, spacing * 0.5 * kGrowingUnitsPerUnit);
    return grown.empty() ? std::vector<Point3D>() : fromClipper(grown.front());
}

double outlineArea(const std::vector<Point3D> &outline)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // Adding the size first keeps the unsigned index from wrapping below zero at i = 0, which
        // pairs with the last point.
        const Point3D &prev = outline[(i + outline.size() - 1) % outline.size()];
        sum += prev.x * outline[i].y - outline[i].x * prev.y;
    }
    // The sign only tells the winding direction.
    return std::fabs(sum) * 0.5;
}

} // namespace Placement
} // namespace Nubex
