#pragma once
// GS1 application identifiers: the identifier table, the element rules, the check
// of a text in parentheses notation and its element string.
#include <cstdint>
#include <string>

// Variable-length flag of the table row whose digits begin the identifier, or -1.
int Gs1LookupAi(const std::u16string& ai);
// The row's flag, also stored through flag; 98 (the row count) when no row matches.
int GS1SeparatorFlag(const char16_t* ai, int* flag);
// 1 when an identifier of n digits accepts data of the length, else 0.
int GS1CheckElement(const char16_t* ai, int dataLength, int n);
// 1 when the whole text is a well-formed GS1 element string in parentheses.
int GS1CheckText(const char16_t* text);
inline int Gs1CheckElementString(const char16_t* text) { return GS1CheckText(text); }
// The element string: identifiers and data without parentheses, a group separator
// (29) after the data of a variable-length identifier that another follows. With
// leadingFnc1 nothing changes here; callers add their own FNC1.
std::u16string Gs1ElementString(const char16_t* text, bool leadingFnc1);
