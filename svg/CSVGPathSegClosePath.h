#pragma once

#include "CSVGPathSeg.h"

// Path data command "Z".
class CSVGPathSegClosePath : public CSVGPathSeg
{
public:
    CSVGPathSegClosePath();
    int write(char16_t* buffer, int capacity) const override;

    // A close has no end point of its own.
    double x = 0.0;
    double y = 0.0;
};
