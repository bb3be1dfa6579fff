/*
 * Numeric, text and character helpers that share no state. The conversion to UTF-8 walks its
 * source by code point and serves two passes: a call with a null buffer measures, a second one
 * writes. The character tests compare code ranges directly, so they do not depend on the locale.
 */
#include "FilterText.h"

#include <cmath>

#include "SWString.h"

// The tolerance is absolute, not relative to the size of the numbers, and a NaN on either side
// gives 0.
int ApproxEqual(double a, double b) { return std::fabs(a - b) <= 1e-5 ? 1 : 0; }
// Negating as unsigned avoids signed overflow: INT32_MIN comes back as itself.
int32_t AbsInt(int32_t i) { return i < 0 ? int32_t(0u - uint32_t(i)) : i; }
double AbsDouble(double d) { return std::fabs(d); }

uint32_t WideLength(const char16_t* text)
{
    uint32_t n = 0;
    if (text) while (text[n]) ++n;
    return n;
}

uint32_t Utf16ToUtf8(const SWString& source, char* buffer, uint32_t capacity)
{
    const char16_t* s = source.CStr();
    uint32_t n = source.Length();
    uint32_t out = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t cp = s[i++];
        // A high half followed by a low half makes one code point: D83D DE00 gives 10000 + F400 +
        // 200 = 1F600, in hex.
        if (cp >= 0xD800 && cp <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i++] - 0xDC00u);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // lone surrogate half
        }
        unsigned char bytes[4];
        uint32_t nb;
        if (cp < 0x80) { bytes[0] = (unsigned char)cp; nb = 1; }
        else if (cp < 0x800) { bytes[0] = (unsigned char)(0xC0 | (cp >> 6)); bytes[1] = (unsigned char)(0x80 | (cp & 0x3F)); nb = 2; }
        else if (cp < 0x10000) {
            bytes[0] = (unsigned char)(0xE0 | (cp >> 12)); bytes[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | (cp & 0x3F)); nb = 3;
        } else {
            bytes[0] = (unsigned char)(0xF0 | (cp >> 18)); bytes[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F)); bytes[3] = (unsigned char)(0x80 | (cp & 0x3F)); nb = 4;
        }
        if (buffer) {
            // With capacity 4, a 2-byte character followed by a 3-byte one stops here at out = 2,
            // and the function returns 3.
            if (out + nb > capacity) break;  // never split a character or pass the caller's room
            for (uint32_t k = 0; k < nb; ++k) buffer[out + k] = char(bytes[k]);
        }
        out += nb;
    }
    if (buffer) buffer[out] = 0;
    return out + 1;
}

namespace CharClass {
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(uint32_t c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLower(uint32_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(uint32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsAlpha(uint32_t c) { return IsLower(c) || IsUpper(c); }
bool IsAlnum(uint32_t c) { return IsAlpha(c) || IsDigit(c); }
bool IsSpace(uint32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsBlank(uint32_t c) { return c == '\t' || c == ' '; }
}
