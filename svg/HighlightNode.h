#pragma once

#include "svg/context/CSVGPoint.h"

#include <QColor>

class CSVGElement;

// One edit point of a highlighted element, in document coordinates.
struct HighlightNode
{
    CSVGPoint position;
    QColor colour = QColor(0, 255, 0);
    // Which point of the element: line end 0/1, point number, segment number or handle 10000..10007.
    int index = -1;
    // -1 for a point of the element; 0 for a cubic's second control point, 1 for its reflection.
    int control = -1;
    CSVGElement *element = nullptr;
};
