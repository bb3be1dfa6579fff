#pragma once
#include <atomic>
#include <cstdint>

#include "GPoint.h"

// Points of the plain kind (z +0.0, nothing reserved) kept as their x and y
// in one block: 16 bytes a point, where a point in a linked list costs 56.
// Strengths other than full (a hatch's moves, a dash's gaps) go in a second
// block of 4 bytes a point, made only once such a point comes. Plot files and
// hatch fills give millions of such points.
// A copy shares the blocks until one of the two is written: a hatch of millions
// of points handed out as a line of its own costs no copy of its points.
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
    // x, y pairs to be written: a shared block is copied first.
    double* Data()
    {
        if (IsShared()) Unshare(m_capacity);
        return m_xy;
    }
    const double* Data() const { return m_xy; }
    // Whether the points are those of another store too (copies not written since).
    bool SharesWith(const SPackedPoints& other) const { return m_xy && m_xy == other.m_xy; }

    // Appends x, y and strength of a point that fits.
    void Append(const GPoint& p)
    {
        if (m_count == m_capacity || IsShared()) Grow(m_count + 1);
        m_xy[2 * m_count] = p.x;
        m_xy[2 * m_count + 1] = p.y;
        if (m_strength) m_strength[m_count] = p.strength;
        else if (p.strength != kFullStrength) KeepStrength(p.strength);
        ++m_count;
    }
    // Appends n points that fit: the room is made and the sharing settled once.
    void Append(const GPoint* points, uint32_t n);
    // Room for n more points: exactly while empty, else by half again at least.
    void Reserve(uint32_t n);
    // Gives back the room no point uses (not while the points are shared).
    void Shrink();
    void Release();

private:
    // Heads the x, y block: how many stores hold it. 16 bytes keep the points aligned.
    struct alignas(16) Head {
        std::atomic<uint32_t> holders{1};
    };
    static_assert(sizeof(Head) == 16, "the points follow the head at a 16-byte boundary");

    Head* HeadOf() const { return reinterpret_cast<Head*>(m_xy) - 1; }
    bool IsShared() const { return m_xy && HeadOf()->holders.load(std::memory_order_acquire) > 1; }
    void Grow(uint64_t need);
    void Resize(uint32_t capacity);
    // Gives this store blocks of its own of the capacity, with the points so far.
    void Unshare(uint32_t capacity);
    // Makes the strength block (the points so far at full) and stores the next point's.
    void KeepStrength(uint32_t strength);

    double* m_xy = nullptr;           // just after a Head; null while there is no block
    uint32_t* m_strength = nullptr;   // null while every point is at full strength
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
