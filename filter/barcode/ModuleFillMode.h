#pragma once
#include <cstdint>

// What one marked cell of a 2-D symbol becomes (DM_FillMode and QRCode_FollMode).
// Other values are carried as they came and draw no cell.
enum class ModuleFillMode : uint32_t { Outline = 0, TimedDots = 1, CircleDots = 2, Spiral = 3, SmallSquares = 4 };

inline bool IsNamedFillMode(ModuleFillMode m) { return uint32_t(m) <= uint32_t(ModuleFillMode::SmallSquares); }
