#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "filter/core/GGraph.h"
#include "filter/core/GPoint.h"
#include "filter/shapes/ShapeRecordIO.h"

// FLAT records of the elements that travel through them.
namespace recordxml {
using shaperec::F64;
using shaperec::Point;
using shaperec::PutF64;
using shaperec::PutPoint;
using shaperec::PutU32;
using shaperec::U32;

// The object's own FLAT record; empty when it writes none.
inline std::vector<uint8_t> RecordOf(GGraph& g)
{
    const uint32_t size = g.WriteFlat(0, nullptr);
    std::vector<uint8_t> r(size);
    if (size && g.WriteFlat(size, r.data()) != size)
        r.clear();
    return r;
}

// A point of a record written as "%d,%d" of x and y.
SString PointText(const GPoint& p);

// Builds a temporary object of class T from the record and copies it into target;
// false when the class refuses the record.
template <typename T>
bool AssignFromRecord(const uint8_t* record, uint32_t size, T& target)
{
    std::unique_ptr<T> temp(T::FromFlat(record, size, 0));
    if (!temp)
        return false;
    target.CopyFrom(*temp);
    return true;
}
} // namespace recordxml
