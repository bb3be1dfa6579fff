#pragma once
#include <cstdint>

#include "GPoint.h"

// Points of the plain kind (z +0.0, nothing reserved) kept as their x and y
// in one block: 16 bytes a point, where a point in a linked list costs 56.
// Strengths other than full (a hatch's moves, a dash's gaps) go in a second
// block of 4 bytes a point, made only once such a point comes. Plot files and
// hatch fills give millions of such points.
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
    GPoint At(uint32_t i) const { return GPoint(m_xy[2 * i], m_xy[2 * i + 1], 0.0, Strength(i)); }
    double X(uint32_t i) const { return m_xy[2 * i]; }
    double Y(uint32_t i) const { return m_xy[2 * i + 1]; }
    uint32_t Strength(uint32_t i) const { return m_strength ? m_strength[i] : kFullStrength; }
    double* Data() { return m_xy; }
    const double* Data() const { return m_xy; }

    // Appends x, y and strength of a point that fits.
    void Append(const GPoint& p)
    {
        if (m_count == m_capacity) Grow(m_count + 1);
        m_xy[2 * m_count] = p.x;
        m_xy[2 * m_count + 1] = p.y;
        if (m_strength) m_strength[m_count] = p.strength;
        else if (p.strength != kFullStrength) KeepStrength(p.strength);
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
    // Makes the strength block (the points so far at full) and stores the next point's.
    void KeepStrength(uint32_t strength);

    double* m_xy = nullptr;
    uint32_t* m_strength = nullptr;   // null while every point is at full strength
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
