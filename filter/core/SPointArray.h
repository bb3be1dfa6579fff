#pragma once
#include <cstdint>
#include "GPoint.h"

// Growable array of filter points used as a stack.
class SPointArray {
public:
    SPointArray();
    SPointArray(const SPointArray&) = delete;
    SPointArray& operator=(const SPointArray&) = delete;
    ~SPointArray();

    void Push(const GPoint& p);
    GPoint Pop();   // an empty array gives a default point
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= m_capacity; }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    void SetCapacity(uint32_t n);
    const GPoint& At(uint32_t i) const { return m_points[i]; }

private:
    uint32_t m_capacity;
    uint32_t m_count;
    GPoint* m_points;
};
