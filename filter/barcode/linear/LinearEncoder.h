#pragma once
// Linear symbologies: Code 39, Code 93, Code 128 (sets A, B, C, automatic and
// the EAN-128 forms), GS1-128, EAN-13, EAN-8, UPC-A, UPC-E, 2 of 5, interleaved
// 2 of 5 and Codabar; check characters, start/stop and set switching.
#include <cstdint>
#include <string>

#include "LinearSymbol.h"

class LinearEncoder {
public:
    // type is a BarcodeSymbology of a linear symbology; code39Check adds Code 39's
    // optional check character.
    LinearEncoder(uint32_t type, bool code39Check) : m_type(type), m_code39Check(code39Check) {}
    // False (out cleared) when the type is not linear or the text has a character
    // the symbology cannot take; GBarcode::ValidateContent refuses those first.
    bool Encode(const std::u16string& text, LinearSymbol& out) const;

private:
    bool Code39(const std::u16string& text, LinearSymbol& out) const;
    bool Code93(const std::u16string& text, LinearSymbol& out) const;
    bool Code128(const std::u16string& text, LinearSymbol& out) const;
    bool Gs1128(const std::u16string& text, LinearSymbol& out) const;
    bool Ean(const std::u16string& text, LinearSymbol& out) const;
    bool UpcA(const std::u16string& text, LinearSymbol& out) const;
    bool UpcE(const std::u16string& text, LinearSymbol& out) const;
    bool Code25(const std::u16string& text, LinearSymbol& out) const;
    bool Itf(const std::u16string& text, LinearSymbol& out) const;
    bool Codabar(const std::u16string& text, LinearSymbol& out) const;

    uint32_t m_type;
    bool m_code39Check;
};
