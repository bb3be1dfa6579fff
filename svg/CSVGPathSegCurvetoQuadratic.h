/*
 * Keeps one control point and the end point; the text starts with the control point.
 */
#pragma once

#include "CSVGPathSeg.h"

// Path data command "Q".
class CSVGPathSegCurvetoQuadratic : public CSVGPathSeg
{
public:
    CSVGPathSegCurvetoQuadratic();
    int write(char16_t* buffer, int capacity) const override;

    double x = 0.0;
    double y = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};
