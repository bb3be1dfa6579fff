#pragma once
// Strict conversion of barcode text to the ANSI code page and to Shift JIS: a
// character the code page lacks fails the conversion instead of becoming '?'.
#include <string>

// False when a character cannot be converted; out holds the bytes otherwise.
bool ToAnsiBytes(const std::u16string& text, std::string& out);
// The Shift JIS pair of one character when it is a QR Kanji pair, else 0.
unsigned QrKanjiOf(char32_t c);
// First byte 0x81-0x9F or 0xE0-0xEB, second at least 0x40 and within the row's end.
bool IsQrKanjiPair(unsigned first, unsigned second);
std::u16string TextOf(const char16_t* field, size_t capacity);
std::string Utf8Of(const std::u16string& text);
