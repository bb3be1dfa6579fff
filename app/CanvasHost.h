#pragma once

#include "svg/context/CSVGRect.h"

#include <QPointF>

class PastePreview;

// What a canvas asks of the window that holds it: the canvas rectangle, the
// size fields, the coordinate display, the refresh of the window's actions
// and the application's pending copy.
class CanvasHost
{
public:
    virtual ~CanvasHost() = default;
    virtual CSVGRect canvasRect() const = 0;
    virtual void updateSizeFields(double length, double height) = 0;
    virtual void showCoordinates(const QPointF &point) = 0;
    virtual void updateActions() = 0;
    // The application-wide copy that a canvas shows and places; none by default.
    virtual PastePreview *pastePreview() { return nullptr; }
};
