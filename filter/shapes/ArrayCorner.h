#pragma once
#include <cstdint>

// The corner an array's grid grows from (its stored coord_type), named by the
// ways columns and rows grow. A stored value outside these four is kept as it
// came and grows towards -x and -y.
enum class ArrayCorner : uint32_t {
    PlusXPlusY = 0,
    PlusXMinusY = 1,
    MinusXMinusY = 2,
    MinusXPlusY = 3,
};

inline bool ColumnsGrowTowardsPlusX(ArrayCorner c)
{
    return c == ArrayCorner::PlusXPlusY || c == ArrayCorner::PlusXMinusY;
}

inline bool RowsGrowTowardsPlusY(ArrayCorner c)
{
    return c == ArrayCorner::PlusXPlusY || c == ArrayCorner::MinusXPlusY;
}

inline bool IsNamedCorner(ArrayCorner c) { return uint32_t(c) <= uint32_t(ArrayCorner::MinusXPlusY); }
