#pragma once
// The QR Code's error-correction level and content mode, as the barcode's record
// holds them.
#include <cstdint>

enum class QrLevel : uint32_t { L = 0, M = 1, Q = 2, H = 3 };

// A segment's mode, or the barcode's content type: one mode for the whole text, or
// Automatic to choose per segment.
enum class QrMode : uint32_t { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3, Automatic = 4 };

// The value as an index of the tables kept by level or by mode.
constexpr int IndexOf(QrLevel level) { return static_cast<int>(level); }
constexpr int IndexOf(QrMode mode) { return static_cast<int>(mode); }
