#pragma once
#include <cstdint>

#include "GPoint.h"

// Points of the plain kind (z +0.0, full strength, nothing reserved) kept as
// their x and y only, in one block: 16 bytes a point, where a point in a
// linked list costs 56. Plot files give millions of such points.
class SPackedPoints {
public:
    SPackedPoints() = default;
    SPackedPoints(const SPackedPoints& other);
    SPackedPoints& operator=(const SPackedPoints& other);
    ~SPackedPoints() { Release(); }

    // Whether a point is of the kind kept here; z must be +0.0 bit for bit.
    static bool Fits(const GPoint& p);
    static bool IsPlainZ(double z);

    uint32_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    GPoint At(uint32_t i) const { return GPoint(m_xy[2 * i], m_xy[2 * i + 1]); }
    double X(uint32_t i) const { return m_xy[2 * i]; }
    double Y(uint32_t i) const { return m_xy[2 * i + 1]; }
    double* Data() { return m_xy; }
    const double* Data() const { return m_xy; }

    // Appends x and y of a point that fits.
    void Append(const GPoint& p)
    {
        if (m_count == m_capacity) Grow(m_count + 1);
        m_xy[2 * m_count] = p.x;
        m_xy[2 * m_count + 1] = p.y;
        ++m_count;
    }
    // Room for n more points: exactly while empty, else by half again at least.
    void Reserve(uint32_t n);
    // Gives back the room no point uses.
    void Shrink();
    void Release();

private:
    void Grow(uint64_t need);
    void Resize(uint32_t capacity);

    double* m_xy = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
