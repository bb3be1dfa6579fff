#pragma once
// PDF417: the module rows of a text at an error-correction level and size.
#include <cstdint>
#include <string>

#include "filter/barcode/SymbolMatrix.h"

class Pdf417Encoder {
public:
    // errorLevel 0-8; a truncated symbol ends each row with a one-module bar in
    // place of the right indicator's stop pattern.
    Pdf417Encoder(uint32_t errorLevel, bool truncated) : m_level(errorLevel), m_truncated(truncated) {}
    // Rows of start pattern, left indicator, rows x cols codewords, right indicator
    // and stop. When the cells are too few for the text, rows and cols are chosen
    // anew and written back; false when the symbol would pass 90 rows, 30 columns
    // or 928 cells.
    bool Encode(const std::u16string& text, uint32_t& rows, uint32_t& cols, SymbolMatrix& out) const;

private:
    uint32_t m_level;
    bool m_truncated;
};
