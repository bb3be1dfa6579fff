#pragma once
// What a linear encoder returns: one row of modules, left to right from the
// start of the symbol (the left quiet zone is the output stage's), 1 dark and
// 0 light. Each run of dark modules is one bar; no two bars touch. Light
// modules at the end count in the symbol's width.
#include <cstdint>
#include <string>
#include <vector>

struct LinearSymbol {
    std::vector<uint8_t> modules;
    // 1 on the dark modules of bars drawn to the guard height (EAN/UPC guards).
    std::vector<uint8_t> guards;
    // The human-readable text where the symbology makes its own (check digits
    // added); empty where the text is shown as typed.
    std::u16string readable;
    bool hasReadable = false;
};
