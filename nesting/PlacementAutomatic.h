#pragma once

#include "nesting/Matrix4x4.h"
#include "nesting/PlacementCompositePolygon.h"
#include "nesting/PlacementInfo.h"
#include "nesting/PlacementType.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nesting {
class NestingEngine;
}

namespace Nubex {
namespace Placement {

// Automatic placement on a roll: the material's width W runs along y from
// 0, the roll along x from 0, as long as it needs to be. Coordinates are
// those of the pieces' vertices.
class PlacementAutomatic
{
public:
    PlacementAutomatic();
    virtual ~PlacementAutomatic(); // stops and joins the search

    PlacementAutomatic(const PlacementAutomatic &) = delete;
    PlacementAutomatic &operator=(const PlacementAutomatic &) = delete;

    // False for a width or time not above 0. The last three values are not used.
    bool setPlacementConfiguration(e_PlacementType type, double width, double timeSeconds, double, double, double);

    // Takes the composite. rotation: 0 keeps the orientation, 90 allows
    // quarter turns, 180 half turns. False for an empty composite or once started.
    bool addCompositePolygonToPlace(PlacementCompositePolygon *composite, double rotation, bool, bool);

    // False when a piece fits the width in none of its turns, when nothing
    // was configured or added, or when already started.
    bool start();
    // Ends the search; callback runs while waiting for the workers to end.
    void stop(const std::function<void()> &callback);

    bool isPlacementPerSection() const { return false; }
    e_PlacementType placementType() const { return m_type; }
    PlacementInfo placementInfo() const;
    // Piece id to its placement, from the best checked result.
    std::map<int, Matrix4x4> placement() const;

    const std::map<int, std::unique_ptr<PlacementCompositePolygon>> &composites() const { return m_composites; }

private:
    e_PlacementType m_type = e_PlacementNone;
    double m_width = 0.0;
    double m_time = 0.0;
    bool m_configured = false;
    std::map<int, std::unique_ptr<PlacementCompositePolygon>> m_composites;
    std::map<int, double> m_rotations;
    std::unique_ptr<nesting::NestingEngine> m_engine;
};

} // namespace Placement
} // namespace Nubex
