/*
 * Stores the end point ahead of both control points, although the written text puts it last.
 */
#pragma once

#include "CSVGPathSeg.h"

// Path data command "C".
class CSVGPathSegCurvetoCubic : public CSVGPathSeg
{
public:
    CSVGPathSegCurvetoCubic();
    int write(char16_t* buffer, int capacity) const override;

    double x = 0.0;
    double y = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};
