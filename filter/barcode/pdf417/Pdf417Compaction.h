#pragma once
// The compacted codewords of a PDF417 text (latches included, no length descriptor)
// and the error-correction codewords of a data block.
#include <string>
#include <vector>

std::vector<int> Pdf417Compact(const std::u16string& text);
std::vector<int> Pdf417ErrorCorrection(const std::vector<int>& data, int count);
