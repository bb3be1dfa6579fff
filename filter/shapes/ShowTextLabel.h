#pragma once
#include "filter/core/GBox.h"
#include "filter/core/GGraph.h"
#include "ShapeDevice.h"

// The ShowText label at the end of a shape's Draw: scale 1, no view, at most a fifth
// of the shorter side of the shape's box high.
inline void DrawShowTextOfDraw(GGraph& g, DrawContext* dc, const GVector& origin, DrawContext* mapDc,
                               DrawContext* memDc)
{
    GBox box;
    g.GetBoundRect(box);
    const double side = (box.Width() < box.Height() ? box.Width() : box.Height()) / 5.0;
    g.DrawShowText(1.0, dc, origin.x, origin.y, 0, 0, shapedev::Trunc(side), 1, mapDc, memDc);
}
