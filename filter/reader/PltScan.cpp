/*
 * Measures and converts the tokens of a plot file inside a caller's buffer. A scan starts at text,
 * stays below end and hands back a length, and the caller does the advancing. Nothing is
 * remembered between calls, so they need no fixed order.
 */
#include "PltScan.h"

#include <charconv>

uint32_t PltScan::ParamTextLength(const char* text, const char* end)
{
    const char* p = text;
    while (p < end) {
        char c = *p;
        if (c == ';' || c == '\r' || c == '\n') break;
        // With "10,20PU" the scan stops at the P after 5 characters, so a command may follow
        // without ";". Testing p > text first keeps p[-1] inside the buffer.
        if (p > text && IsAlpha(static_cast<unsigned char>(c)) && IsDigit(static_cast<unsigned char>(p[-1]))) break;
        ++p;
    }
    return static_cast<uint32_t>(p - text);
}

uint32_t PltScan::LabelTextLength(const char* text, const char* end, uint32_t limit, char terminator)
{
    const char* p = text;
    uint32_t n = 0;
    while (p < end && n < limit) {
        char c = *p;
        if (c == ';' || c == 3 || c == '\n' || c == '\r' || c == terminator) break;
        ++p;
        ++n;
    }
    return n;
}

int PltScan::ParseNumber(const char* text, const char* end, double* value, uint32_t* length)
{
    const char* p = text;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    // A lone "-" or a leading "." such as ".5" is no number, and both outputs stay untouched.
    if (p >= end || !IsDigit(static_cast<unsigned char>(*p))) return 0;
    const char* run = p;
    while (p < end && (IsDigit(static_cast<unsigned char>(*p)) || *p == '.')) ++p;
    const char* runEnd = p;
    *length = static_cast<uint32_t>(runEnd - text);

    // The value: digits, at most one ".", within the first kMaxNumber characters.
    const char* limit = run + kMaxNumber < runEnd ? run + kMaxNumber : runEnd;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool dot = false;
    const char* q = run;
    for (; q < limit; ++q) {
        char c = *q;
        if (c == '.') {
            if (dot) break;
            dot = true;
            continue;
        }
        // Fifteen digits stay below 2^53, so the cast to double is exact and fraction cannot pass
        // the end of kPow10. A sixteenth digit leaves q on a digit, which selects the long
        // conversion.
        if (digits >= 15) break;
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        if (dot) ++fraction;
    }
    double v;
    // For "-1.5.2" the loop stops at the second "." with mantissa 15 and fraction 1, giving -1.5,
    // while length is 6.
    bool simple = q == limit || (*q == '.' && dot);
    if (simple) {
        // Few digits: exact mantissa divided by an exact power of ten.
        static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = static_cast<double>(mantissa) / kPow10[fraction];
    } else {
        // Long numbers: the full conversion, which stops at a second ".".
        v = 0.0;
        std::from_chars(run, limit, v, std::chars_format::fixed);
    }
    *value = negative ? -v : v;
    return 1;
}
