#pragma once
// Pattern tables of the linear symbologies: width patterns (element widths in
// modules, bar first) and module patterns (0 a light module, d a bar d wide).
#include <cstdint>

// Code 39: values 0 to 42 and the start/stop character (43).
extern const char* const kCode39Patterns[44];
// Code 93: values 0 to 46.
extern const char* const kCode93Patterns[47];
// Code 128: values 0 to 105.
extern const char* const kCode128Patterns[106];
// EAN/UPC number sets A, B and C by digit.
extern const char* const kEanSetA[10];
extern const char* const kEanSetB[10];
extern const char* const kEanSetC[10];
// EAN-13 left-half sets by the first digit, UPC-E (number system 0) by the check digit: 1 set A, 0 set B.
extern const char* const kEan13Parity[10];
extern const char* const kUpcEParity[10];
// 2 of 5: the five elements of each digit, wide = 2.
extern const char* const kTwoOfFive[10];
// Codabar: 0-9, - $ : / . +, A B C D; seven elements and the one-module gap.
extern const char* const kCodabarPatterns[20];

// Codabar value of a character, -1 when it has none (T N * E stand for A B C D).
inline int CodabarValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    switch (c) {
    case u'-': return 10;
    case u'$': return 11;
    case u':': return 12;
    case u'/': return 13;
    case u'.': return 14;
    case u'+': return 15;
    case u'A': case u'a': case u'T': case u't': return 16;
    case u'B': case u'b': case u'N': case u'n': return 17;
    case u'C': case u'c': case u'*': return 18;
    case u'D': case u'd': case u'E': case u'e': return 19;
    default: return -1;
    }
}
