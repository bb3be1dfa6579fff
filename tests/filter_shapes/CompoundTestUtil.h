#pragma once
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "filter/core/GGraph.h"
#include "filter/core/GraphFactory.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/ShapeRegistry.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

// Record helpers of the compound shape tests. The byte readers below read the
// layout on their own, without the classes' record code.
namespace ctest {

inline std::vector<uint8_t> Record(GGraph& g)
{
    std::vector<uint8_t> buf(g.WriteFlat(0, nullptr));
    if (!buf.empty())
        g.WriteFlat(uint32_t(buf.size()), buf.data());
    return buf;
}

inline uint32_t U32At(const std::vector<uint8_t>& r, size_t off)
{
    uint32_t v;
    std::memcpy(&v, r.data() + off, 4);
    return v;
}
inline double F64At(const std::vector<uint8_t>& r, size_t off)
{
    double v;
    std::memcpy(&v, r.data() + off, 8);
    return v;
}
inline void PutU32At(std::vector<uint8_t>& r, size_t off, uint32_t v) { std::memcpy(r.data() + off, &v, 4); }
inline void PutF64At(std::vector<uint8_t>& r, size_t off, double v) { std::memcpy(r.data() + off, &v, 8); }

// Builds the object back through the record factory, as a group's reader does.
inline GGraph* FromRecord(const std::vector<uint8_t>& r)
{
    RegisterShapeClasses();
    GGraph* g = nullptr;
    if (r.size() < 2424 || CreateGraphFromFlat(r.data(), uint32_t(r.size()), 0, &g) != FlatCreate::Created)
        return nullptr;
    return g;
}

// The head of every record: "FLAT", type code and size.
inline bool HeadIs(const std::vector<uint8_t>& r, uint32_t type, uint32_t size)
{
    return r.size() == size && std::memcmp(r.data(), "FLAT", 4) == 0 && U32At(r, 4) == type && U32At(r, 8) == size;
}

inline std::vector<GPoint> Points(const GLine* l)
{
    std::vector<GPoint> v;
    if (!l)
        return v;
    for (auto p = l->GetHeadPosition(); p; p = l->GetNextPosition(p))
        v.push_back(**p);
    return v;
}

// The generated polyline of a shape: the first member of its geometry group.
inline GLine* OutlineOf(GGraph& g)
{
    GGroup* grp = g.GetGeometry();
    if (!grp)
        return nullptr;
    auto pos = grp->FirstMember();
    return pos ? dynamic_cast<GLine*>(*pos) : nullptr;
}
} // namespace ctest

namespace ctest {
// Offset of the first differing byte, or -1 when equal.
inline long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}
} // namespace ctest
