#pragma once
#include <cstdint>

#include "filter/core/GBox.h"
#include "filter/core/GPoint.h"

class GGraph;
class GLine;

namespace drawfilter::platform {
class DrawContext;
}

// The length and area label that a shape's preview writes beside it.
class SizeLabel {
public:
    // Draws "%.2fmm " and "%.2fmm2 " (length and area in millimetres) at the
    // anchor when the box overlaps the view; nothing when the font fails.
    static void Draw(drawfilter::platform::DrawContext* dc, int32_t scale, double ox, double oy, int32_t viewWidth,
                     int32_t viewHeight, const GBox& box, const GPoint& anchor, double length, double area,
                     uint32_t colour, double fontFactor, int32_t weight);
    // The label of a curved shape, measured along its generated polyline and
    // anchored at its first point; length and area are measured once, while zero.
    static void DrawAlongLine(drawfilter::platform::DrawContext* dc, int32_t scale, double ox, double oy,
                              int32_t viewWidth, int32_t viewHeight, GGraph& shape, GLine* line, double& length,
                              double& area);
};
