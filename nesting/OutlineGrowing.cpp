#include "nesting/OutlineGrowing.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace Nubex {
namespace Placement {

std::vector<Point3D> growOutline(const std::vector<Point3D> &outline, double spacing)
{
    if (!(spacing > 0.0))
        return outline;
    ClipperLib::Path path;
    path.reserve(outline.size());
    for (const Point3D &p : outline)
        path.emplace_back(ClipperLib::cInt(p.x * kGrowingUnitsPerUnit), ClipperLib::cInt(p.y * kGrowingUnitsPerUnit));
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, spacing * 0.5 * kGrowingUnitsPerUnit);
    std::vector<Point3D> out;
    if (grown.empty())
        return out;
    out.reserve(grown.front().size());
    for (const ClipperLib::IntPoint &v : grown.front())
        out.emplace_back(double(v.X) / kGrowingUnitsPerUnit, double(v.Y) / kGrowingUnitsPerUnit, 0.0);
    return out;
}

double outlineArea(const std::vector<Point3D> &outline)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3D &prev = outline[(i + outline.size() - 1) % outline.size()];
        sum += prev.x * outline[i].y - outline[i].x * prev.y;
    }
    return std::fabs(sum) * 0.5;
}

} // namespace Placement
} // namespace Nubex
