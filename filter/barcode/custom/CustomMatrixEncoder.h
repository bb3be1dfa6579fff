#pragma once
// The custom matrix symbol: the text spells the modules row by row, '1' dark and
// '0' light.
#include <cstdint>
#include <string>

#include "filter/barcode/SymbolMatrix.h"

class CustomMatrixEncoder {
public:
    CustomMatrixEncoder(uint32_t rows, uint32_t cols) : m_rows(rows), m_cols(cols) {}
    // False when the text is not rows x cols characters of '0' and '1'.
    bool Encode(const std::u16string& text, SymbolMatrix& out) const;

private:
    uint32_t m_rows;
    uint32_t m_cols;
};
