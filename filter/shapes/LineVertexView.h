#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "filter/core/SPackedPoints.h"
#include "ShapeVertex.h"

// A line's points read by index: packed points are read where they lie,
// listed ones are copied once. Valid while the line is not edited.
class LineVertexView {
public:
    explicit LineVertexView(const SPackedPoints* packed) : m_packed(packed) {}
    explicit LineVertexView(std::vector<ShapeVertex> copied) : m_copied(std::move(copied)) {}

    size_t size() const { return m_packed ? m_packed->Count() : m_copied.size(); }
    bool empty() const { return size() == 0; }
    ShapeVertex operator[](size_t i) const
    {
        if (!m_packed) return m_copied[i];
        const uint32_t k = uint32_t(i);
        return ShapeVertex(m_packed->X(k), m_packed->Y(k), 0.0, m_packed->Strength(k));
    }

private:
    const SPackedPoints* m_packed = nullptr;
    std::vector<ShapeVertex> m_copied;
};
