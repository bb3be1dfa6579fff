#pragma once

#include "svg/context/CSVGRect.h"

#include <QPointF>

// What a canvas asks of the window that holds it: the canvas rectangle, the
// size fields, the coordinate display and the refresh of the window's actions.
class CanvasHost
{
public:
    virtual ~CanvasHost() = default;
    virtual CSVGRect canvasRect() const = 0;
    virtual void updateSizeFields(double length, double height) = 0;
    virtual void showCoordinates(const QPointF &point) = 0;
    virtual void updateActions() = 0;
};
