#pragma once
// Floating point to integer with the range checked first: converting a value the
// integer cannot hold is undefined, so far-off values are pinned to the type's
// limits and not-a-number gives 0.
#include <limits>

template <typename Int>
inline Int ClampedCast(double v)
{
    static_assert(std::numeric_limits<Int>::is_integer, "an integer type");
    using Limits = std::numeric_limits<Int>;
    if (!(v == v)) return 0;
    // Both bounds are powers of two (or 0), exact as doubles.
    constexpr double kLow = double(Limits::min());
    constexpr double kHighExclusive = double(Limits::max() / 2 + 1) * 2.0;
    if (v <= kLow) return Limits::min();
    if (v >= kHighExclusive) return Limits::max();
    return Int(v);
}
