/*
 * Holds an arc's operands; the written order is radii, angle, flags, end point, unlike the
 * declaration order.
 */
#pragma once

#include "CSVGPathSeg.h"

// Path data command "A".
class CSVGPathSegArc : public CSVGPathSeg
{
public:
    CSVGPathSegArc();
    int write(char16_t* buffer, int capacity) const override;

    double x = 0.0;
    double y = 0.0;
    double r1 = 0.0;
    double r2 = 0.0;
    double angle = 0.0;
    bool largeArcFlag = false;
    bool sweepFlag = false;
};
