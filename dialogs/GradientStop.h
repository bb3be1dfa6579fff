#pragma once

#include <QColor>

// One colour stop of the gradient dialog; its colour's alpha is the stop's opacity.
struct GradientStop
{
    QColor colour;
    double offset = 0.0;
    bool selected = false;
};
