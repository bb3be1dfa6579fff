/*
 * Holds the point where a subpath starts, written as absolute coordinates.
 */
#pragma once

#include "CSVGPathSeg.h"

// Path data command "M".
class CSVGPathSegMoveto : public CSVGPathSeg
{
public:
    CSVGPathSegMoveto();
    int write(char16_t* buffer, int capacity) const override;

    double x = 0.0;
    double y = 0.0;
};
