#pragma once

#include <polyclipping/clipper.hpp>

namespace nesting {

// The ring closed (first vertex repeated) and clockwise, as the placer takes
// outlines; empty for fewer than three vertices.
ClipperLib::Path closedClockwise(ClipperLib::Path ring);
// Area of a region given as rings, holes wound against their outline.
double regionArea(const ClipperLib::Paths &region);
// Area of a Boolean operation of two regions (non-zero filling).
double clippedArea(const ClipperLib::Paths &a, const ClipperLib::Paths &b, ClipperLib::ClipType operation);

} // namespace nesting
