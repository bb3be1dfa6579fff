#pragma once

#include "nesting/PreparedOutline.h"

#include <polyclipping/clipper.hpp>

namespace nesting {

// The exact no-fit polygon of two outlines: where the orbiting outline's
// first vertex may not go around the stationary one, both taken with their
// first vertex at the origin. Outer ring first (clockwise, closed, as
// libnest2d expects), then the hollows the orbiter fits in.
using NoFitPolygon = ClipperLib::Paths;

// Contours are closed (first vertex repeated) and clockwise.
// From the convolution of the two outlines: its edges are the sums of one
// outline's edges with the other's vertices whose turn covers the edge's
// direction; the points it winds around form the sum.
NoFitPolygon computeNoFitPolygon(const ClipperLib::Path &stationary, const ClipperLib::Path &orbiter);
// The same of outlines made ready once.
NoFitPolygon computeNoFitPolygon(const PreparedOutline &stationary, const PreparedOutline &orbiter);

// The same region from Clipper's sweep of every edge over every edge: far
// slower, kept as the reference the fast one is measured against.
NoFitPolygon sweptNoFitPolygon(const ClipperLib::Path &stationary, const ClipperLib::Path &orbiter);

} // namespace nesting
