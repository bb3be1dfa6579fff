#pragma once
#include "GPoint.h"
#include "GRect.h"

// Bounding box of two filter points.
struct GBox {
    GPoint min;
    GPoint max;

    GBox() {}
    GBox(const GPoint& lo, const GPoint& hi) : min(lo), max(hi) {}
    GRect ToRect() const { return GRect(min.x, max.y, max.x, min.y); }
    double Width() const { return max.x - min.x; }
    double Height() const { return max.y - min.y; }
    void Offset(double dx, double dy) { min.x += dx; min.y += dy; max.x += dx; max.y += dy; }
    GPoint Centre() const { return GPoint((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2); }
    // Overlap with edges touching counted as overlap.
    bool Overlaps(const GBox& o) const { return !(o.min.x > max.x || o.max.x < min.x || o.min.y > max.y || o.max.y < min.y); }
};

// Point scaled by a factor in thousandths and placed against a device origin.
struct GDevicePoint {
    int32_t x;
    int32_t y;
};
GDevicePoint ToDevicePoint(const GPoint& p, double factor, int32_t originX, int32_t originY);
