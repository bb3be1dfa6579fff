#pragma once
// Data Matrix ECC 200 modules from libdmtx.
#include <cstdint>
#include <string>
#include <vector>

struct DataMatrixGrid {
    int rows = 0;
    int cols = 0;
    std::vector<uint8_t> dark;   // row-major, row 0 at the bottom
};

// Size index of an ECC 200 size, -1 when rows by cols is none.
int DataMatrixSizeIndex(int rows, int cols);
// Encodes in ASCII encodation at the size request (-2 smallest square); a fnc1
// value of 0-255 is the byte that stands for FNC1. False when nothing fits.
bool DataMatrixModules(const std::string& bytes, int sizeRequest, int fnc1, DataMatrixGrid& grid);
