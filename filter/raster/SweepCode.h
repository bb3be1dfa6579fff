#pragma once
#include <cstdint>

// The stored sweep codes of a hatch or a bitmap's scan lines: along rows or along
// columns, every other line run back (alternating) or every line the same way.
enum SweepCode : uint32_t {
    kSweepRowsAlternating = 1,
    kSweepRows = 2,
    kSweepColumnsAlternating = 3,
    kSweepColumns = 4,
};
