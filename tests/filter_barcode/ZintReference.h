#pragma once
// libzint as a second opinion, behind plain calls (its symbology macros share
// names with the barcode's own).
#include <cstdint>
#include <string>
#include <vector>

// The first module row of a linear symbol from its first bar to its last;
// kind is "ean", "upca", "upce", "code93" or "code128".
std::string ZintRow(const std::string& kind, const std::string& data);
// The QR matrix as rows of '0'/'1' from the top; empty when zint refuses.
std::vector<std::string> ZintQr(const std::string& data, int level, int version, int mask);
