/*
 * Needs only an end point, because T derives its control point from the preceding segment.
 */
#pragma once

#include "CSVGPathSeg.h"

// Path data command "T".
class CSVGPathSegCurvetoQuadraticSmooth : public CSVGPathSeg
{
public:
    CSVGPathSegCurvetoQuadraticSmooth();
    int write(char16_t* buffer, int capacity) const override;

    double x = 0.0;
    double y = 0.0;
};
