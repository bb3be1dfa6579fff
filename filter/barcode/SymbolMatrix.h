#pragma once
// What a 2-D encoder returns: the symbol's modules, row-major from the top row,
// 1 dark and 0 light.
#include <cstdint>
#include <vector>

struct SymbolMatrix {
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<uint8_t> modules;
};
