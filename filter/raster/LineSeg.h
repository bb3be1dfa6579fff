#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

// A two-point segment with a tag, shared by the dot-pattern and barcode builders.
struct LineSeg {
    GPoint start;
    GPoint end;
    uint32_t tag = 0;

    // Copies both points whole; the tag starts at 0.
    LineSeg(const GPoint& s, const GPoint& e) : start(s), end(e) {}
    LineSeg(const LineSeg& o) = default;
    LineSeg& operator=(const LineSeg& o) = default;
};
