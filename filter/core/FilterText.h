#pragma once
#include <cstdint>

class SWString;

// Free helpers shared by the whole filter library.
int ApproxEqual(double a, double b);
int32_t AbsInt(int32_t i);
double AbsDouble(double d);

// UTF-16 to UTF-8. The buffer holds capacity + 1 bytes: at most capacity bytes of text,
// then the terminator. A null buffer only counts. Returns bytes (written or counted) + 1.
uint32_t Utf16ToUtf8(const SWString& source, char* buffer, uint32_t capacity);

// Length of a zero-terminated UTF-16 text.
uint32_t WideLength(const char16_t* text);

// ASCII character classes; every code above 255 is in no class.
namespace CharClass {
bool IsDigit(uint32_t c);
bool IsHexDigit(uint32_t c);
bool IsLower(uint32_t c);
bool IsUpper(uint32_t c);
bool IsAlpha(uint32_t c);
bool IsAlnum(uint32_t c);
bool IsSpace(uint32_t c);   // tab, LF, CR, blank
bool IsBlank(uint32_t c);   // tab, blank
}
