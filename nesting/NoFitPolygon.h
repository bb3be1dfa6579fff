#pragma once

#include <polyclipping/clipper.hpp>

namespace nesting {

// The exact no-fit polygon of two outlines: where the orbiting outline's
// first vertex may not go around the stationary one, both taken with their
// first vertex at the origin. Outer ring first (clockwise, closed, as
// libnest2d expects), then the hollows the orbiter fits in.
using NoFitPolygon = ClipperLib::Paths;

// Contours are closed (first vertex repeated) and clockwise.
NoFitPolygon computeNoFitPolygon(const ClipperLib::Path &stationary, const ClipperLib::Path &orbiter);

} // namespace nesting
