#pragma once
#include <cstdint>

#include "GPoint.h"

// The parameters of an array of copies, carried in and out whole.
struct ArrayParamBlock {
    GPoint center;
    GPoint adjust[4];
    uint32_t row;
    uint32_t column;
    double row_interval;
    double column_interval;
    double row_mismatch;
    double column_mismatch;
    uint32_t row_xmirror;
    uint32_t row_ymirror;
    uint32_t column_xmirror;
    uint32_t column_ymirror;
    double feed_height;
    uint32_t coord_type;
    uint32_t reserved;          // copied by neither direction
    double Array_offset[3];
    uint32_t Array_firstCut;
    uint32_t CopyLeftOver;
};

// One copy at the reference point (strength 0) with the unit frame of side 10000.
ArrayParamBlock* InitPointBlock(ArrayParamBlock* p);
