#pragma once
#include <cstdint>

#include "filter/core/GPoint.h"

class GLine;

// Steps of the edge tracing of a bitmap. Arrays share the raster's geometry: the
// element of pixel (x, y) is at y * stride + x, with the 8-bit raster's stride.
void ImageGradients(const uint8_t* raster, int32_t w, int32_t h, int32_t* gx, int32_t* gy);
void GradientStrength(const int32_t* gx, const int32_t* gy, int32_t w, int32_t h, int32_t* m);
// Marks the pixels whose strength is a maximum across the edge with 128, all others 0.
void SuppressNonMaxima(uint8_t* marks, const int32_t* m, const int32_t* gx, const int32_t* gy, int32_t w, int32_t h);
void EdgeThresholds(const uint8_t* marks, const int32_t* m, int32_t w, int32_t h, int32_t& high, int32_t& low,
                    double highRatio, double lowRatio);
// Removes the points that lie nearly on a straight run, within tol.
void SimplifyPolyline(GLine* line, double tol);
double PointLineDistance(const GPoint& a, const GPoint& b, const GPoint* p);
double AngleAt(const GPoint& a, const GPoint& b, const GPoint& c);
