#pragma once
#include <cstdint>

// In-place filters on an 8-bit raster (rows of RasterStride(width) bytes). Each leaves
// the outer ring of pixels alone (two rings for the median).
void Convolve3x3(uint8_t* raster, int32_t width, int32_t height, const float kernel[9], float factor);
void Sharpen3x3(uint8_t* raster, int32_t width, int32_t height);
void GaussianBlur3x3(uint8_t* raster, int32_t width, int32_t height);
void BoxBlur3x3(uint8_t* raster, int32_t width, int32_t height);
void MedianFilter5x5(uint8_t* raster, int32_t width, int32_t height);
void EdgeEnhance3x3(uint8_t* raster, int32_t width, int32_t height);
void UnsharpBoost(uint8_t* raster, int32_t width, int32_t height);
