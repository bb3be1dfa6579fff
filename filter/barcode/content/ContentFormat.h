#pragma once
#include <cstddef>
#include <cstdint>

// UTF-16 text helpers of the content elements and the content engine: bounded
// field reads, printf-style formatting of our own, the counter's number formats
// and the time-of-day parser.

// Length of a text within its field: up to the terminator, at most units.
size_t FieldLength(const char16_t* field, size_t units);
// Copies a text read within its source field into a field of dstUnits, cut so
// that the terminator fits; the rest of the destination is zeroed.
void CopyField(char16_t* dst, size_t dstUnits, const char16_t* src, size_t srcUnits);

// printf-style into a buffer of 256 units: %d (int32_t), %x and %X (uint32_t),
// %c (int), %s (const char16_t*), %%, with an optional '0' flag and width.
// Returns the units written, or -1 when the text had to be cut at 255 units.
int FormatText256(char16_t* buffer, const char16_t* format, ...);

// Sixteen digits of the value, most significant first, no terminator; a value
// below 0 gives sixteen zero digits.
void FormatBase34(char16_t* out, int32_t value);
void FormatBase32(char16_t* out, int32_t value);
void FormatBase36(char16_t* out, int32_t value);

// Appends the value's digit texts in the base (2 to 64) to a text of 256 units.
// The table holds 64 texts of 17 units. A base outside 2 to 64, digits below 1
// or a value below 0 append nothing.
void FormatDigitTable(char16_t* out, int32_t value, int32_t base, int32_t digits, const char16_t (*table)[17]);

// Hours, minutes and seconds of "hh:mm:ss" (a text of 256 units). An empty text
// or one without ':' sets only the second. Numbers saturate at the int range.
int ParseTimeOfDay(const char16_t* text, int32_t* hour, int32_t* minute, int32_t* second);
// Two such times joined by '-'.
int ParseTimeRange(const char16_t* text, int32_t* hour1, int32_t* minute1, int32_t* second1, int32_t* hour2,
                   int32_t* minute2, int32_t* second2);
