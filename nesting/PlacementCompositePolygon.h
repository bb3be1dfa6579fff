#pragma once

#include "nesting/PlacementPolygon.h"

#include <memory>
#include <vector>

namespace Nubex {
namespace Placement {

// One piece to place: one polygon, or several nested together by the
// convex hull of all of them.
class PlacementCompositePolygon
{
public:
    PlacementCompositePolygon(); // takes a new, process-wide unique id
    virtual ~PlacementCompositePolygon();

    // Takes the polygon; null is ignored.
    void addPolygon(PlacementPolygon *polygon);

    virtual int id() const { return m_id; }
    virtual PlacementPolygon outline() const;

    const std::vector<std::unique_ptr<PlacementPolygon>> &polygons() const { return m_polygons; }
    double area() const; // the polygons' own areas

private:
    int m_id;
    std::vector<std::unique_ptr<PlacementPolygon>> m_polygons;
};

} // namespace Placement
} // namespace Nubex
