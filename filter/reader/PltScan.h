#pragma once
#include <cstdint>

// Lexical helpers of the plot-file reader. They read a buffer whose end is
// given, so that no scan runs past the text, whether or not it ends in ";".
class PltScan {
public:
    // Longest number text that is converted; longer runs are consumed whole
    // but only their first kMaxNumber characters count.
    static constexpr uint32_t kMaxNumber = 127;

    // Length of a command's parameters: up to ";", CR, LF, a letter directly
    // after a digit, or the end.
    static uint32_t ParamTextLength(const char* text, const char* end);

    // Length of a label: up to ";", ETX, LF, CR, the terminator, limit
    // characters or the end.
    static uint32_t LabelTextLength(const char* text, const char* end, uint32_t limit, char terminator);

    // An optional "-", at least one digit, then digits and "."; the value
    // stops at a second ".". Returns 1 with value and length, 0 for no number.
    static int ParseNumber(const char* text, const char* end, double* value, uint32_t* length);

    static bool IsAlpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
};
