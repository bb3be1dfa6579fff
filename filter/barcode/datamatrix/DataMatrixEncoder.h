#pragma once
// Data Matrix ECC 200 modules from libdmtx, the largest size laid out as the
// standard's readers expect.
#include <cstdint>
#include <string>
#include <vector>

struct DataMatrixGrid {
    int rows = 0;
    int cols = 0;
    std::vector<uint8_t> dark;   // row-major, row 0 at the bottom
};

class DataMatrixEncoder {
public:
    // The size request for the smallest square that holds the text.
    static constexpr int kSmallestSquare = -2;

    // A size index or kSmallestSquare; fnc1 0-255 is the byte that stands for
    // FNC1, -1 none.
    DataMatrixEncoder(int sizeRequest, int fnc1) : m_sizeRequest(sizeRequest), m_fnc1(fnc1) {}
    // Encodes in ASCII encodation. False when nothing fits.
    bool Encode(const std::string& bytes, DataMatrixGrid& grid) const;

    // Size index of an ECC 200 size, -1 when rows by cols is none.
    static int SizeIndex(int rows, int cols);

private:
    int m_sizeRequest;
    int m_fnc1;
};
