#pragma once

#include <cmath>
#include <cstdint>

namespace nesting {

// libnest2d works on integers; a drawing unit becomes 10^6 of them, so the
// rounding stays far below any cutter's resolution.
constexpr double kEngineUnitsPerUnit = 1e6;

inline std::int64_t toEngineUnits(double v)
{
    return static_cast<std::int64_t>(std::llround(v * kEngineUnitsPerUnit));
}

inline double fromEngineUnits(double v)
{
    return v / kEngineUnitsPerUnit;
}

} // namespace nesting
