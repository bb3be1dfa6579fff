#pragma once
#include <cstdint>

// Threshold and order tables of the halftone modes.
namespace halftone {
extern const uint8_t B4[4][4];
extern const uint8_t B8[8][8];
extern const uint8_t T7[4][4];
extern const uint8_t T16[16][16];
extern const uint8_t OA[8][8];
extern const uint8_t OB[8][8];

// One weight of an error-diffusion kernel: offset and share.
struct KernelTap {
    int8_t dx;
    int8_t dy;
    int16_t weight;
};
struct Kernel {
    const KernelTap* taps;
    int count;
    int divisor;
};
// The kernel of an error-diffusion mode (0, 2 to 6); count 0 for any other mode.
Kernel DiffusionKernel(uint32_t mode);
} // namespace halftone
