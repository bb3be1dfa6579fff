#pragma once
#include <cstdint>

// How a polyline's points are worked (its stored work_method): as a path, or in
// the scan order of the hatch or scan line it was made as. Other values are
// carried as they came and count as neither.
enum class LineWorkMethod : uint32_t {
    Path = 0,
    RowsAlternating = 1,      // also takes its layer's scan compensation
    RowsOneWay = 2,
    ColumnsAlternating = 3,
    ColumnsOneWay = 4,
};

inline bool IsScanOrder(LineWorkMethod m)
{
    return m >= LineWorkMethod::RowsAlternating && m <= LineWorkMethod::ColumnsOneWay;
}

inline bool ScansRows(LineWorkMethod m)
{
    return m == LineWorkMethod::RowsAlternating || m == LineWorkMethod::RowsOneWay;
}
