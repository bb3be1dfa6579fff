/*
 * Draws the segments that meet at a dragged vertex, from the point before it through its shifted
 * position to the point after it. Model points pass through ModelToScreen in 64-bit integers, get
 * the pixel shift if they are being dragged, and are then reduced to device coordinates. Where the
 * caller gives no neighbour, the ends of the line are searched for one across the seam of a closed
 * polyline.
 */
#include "DraggedVertex.h"

#include <cmath>

#include "filter/platform/DrawContext.h"
#include "ShapeDevice.h"

ScreenPoint ModelToScreen(const GPoint& p, double scale, const ScreenPoint& origin)
{
    // Casting NaN or an out-of-range double to an integer is undefined, hence the 0 and the clamp.
    // The limit stays below 2^63 and leaves room for adding the origin.
    auto trunc64 = [](double v) -> int64_t {
        if (std::isnan(v))
            return 0;
        constexpr double kLimit = 9.0e18;
        return v > kLimit ? int64_t(kLimit) : (v < -kLimit ? -int64_t(kLimit) : int64_t(v));
    };
    // With scale 500, p = (3, 2) and origin (100, 400) this gives (101, 399): 1.5 is cut to 1
    // before the origin is added, and y is subtracted because it grows downwards on the screen.
    return ScreenPoint{trunc64(scale * p.x / 1000) + origin.x, origin.y - trunc64(scale * p.y / 1000), 0};
}

void DrawDraggedVertex(const GLine& line, double scale, drawfilter::platform::DrawContext* dc, const GPoint& vertex,
                       const GPoint* previous, const GPoint* next, const ScreenPoint& origin, int32_t dx, int32_t dy)
{
    if (!dc)
        return;
    auto dev = [](int64_t v) { return shapedev::Trunc(double(v)); };
    auto screen = [&](const GPoint& p, bool shifted) {
        const ScreenPoint s = ModelToScreen(p, scale, origin);
        return drawfilter::platform::DevPoint{dev(s.x + (shifted ? dx : 0)), dev(s.y + (shifted ? dy : 0))};
    };
    const auto moved = screen(vertex, true);
    const GLine::PointPos head = line.GetHeadPosition(), tail = line.GetLastPoint();
    if (previous) {
        const auto p = screen(*previous, false);
        dc->moveTo(p.x, p.y);
        dc->lineTo(moved.x, moved.y);
    } else if (tail && PointsEqual(**tail, vertex) && line.GetPrevPosition(tail)) {
        // A closed polyline dragged at its first point: the closing segment comes in.
        const GPoint* before = *line.GetPrevPosition(tail);
        const auto p = screen(*before, line.IsSelectedVertex(before));
        dc->moveTo(p.x, p.y);
        dc->lineTo(moved.x, moved.y);
    } else {
        // With no incoming segment the pen still has to stand at the vertex, where the outgoing
        // one starts.
        dc->moveTo(moved.x, moved.y);
    }
    if (next) {
        const auto n = screen(*next, false);
        dc->lineTo(n.x, n.y);
    } else if (head && PointsEqual(**head, vertex) && line.GetNextPosition(head)) {
        // The mirror case: the vertex coincides with the head and nothing follows it, so the
        // outgoing segment runs to the second point.
        const GPoint* second = *line.GetNextPosition(head);
        const auto n = screen(*second, line.IsSelectedVertex(second));
        dc->lineTo(n.x, n.y);
    }
}
