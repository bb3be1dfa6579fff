#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"
#include "GLine.h"

namespace drawfilter::platform {
class DrawContext;
}

// A model point on the screen: (trunc(scale x / 1000) + origin x, origin y - trunc(scale y / 1000)).
struct ScreenPoint {
    int64_t x;
    int64_t y;
    int64_t z;
};
ScreenPoint ModelToScreen(const GPoint& p, double scale, const ScreenPoint& origin);

// Draws the two segments that meet at a vertex being dragged by (dx, dy) pixels, in the
// context's current pen; a selected vertex of the polyline next to it moves along.
void DrawDraggedVertex(const GLine& line, double scale, drawfilter::platform::DrawContext* dc, const GPoint& vertex,
                       const GPoint* previous, const GPoint* next, const ScreenPoint& origin, int32_t dx, int32_t dy);
