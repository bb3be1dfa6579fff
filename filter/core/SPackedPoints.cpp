#include "SPackedPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

SPackedPoints::SPackedPoints(const SPackedPoints& other)
{
    *this = other;
}

SPackedPoints& SPackedPoints::operator=(const SPackedPoints& other)
{
    if (this == &other) return *this;
    if (other.m_count > m_capacity) {
        Release();
        Resize(other.m_count);
    }
    if (other.m_count) std::memcpy(m_xy, other.m_xy, sizeof(double) * 2 * other.m_count);
    std::free(m_strength);
    m_strength = nullptr;
    if (other.m_strength && other.m_count) {
        m_strength = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(m_capacity)));
        if (!m_strength) throw std::bad_alloc();
        std::memcpy(m_strength, other.m_strength, sizeof(uint32_t) * other.m_count);
    }
    m_count = other.m_count;
    return *this;
}

bool SPackedPoints::IsPlainZ(double z) { return z == 0.0 && !std::signbit(z); }

bool SPackedPoints::Fits(const GPoint& p) { return IsPlainZ(p.z) && p.reserved == 0; }

void SPackedPoints::Reserve(uint32_t n)
{
    const uint64_t need = uint64_t(m_count) + n;
    if (need <= m_capacity) return;
    // Exact for the first points; growing ones grow by half at least, so that
    // many small reserves do not copy the points again and again.
    if (m_count == 0)
        Resize(uint32_t(std::min<uint64_t>(need, UINT32_MAX)));
    else
        Grow(need);
}

void SPackedPoints::Shrink()
{
    if (m_count == 0)
        Release();
    else if (m_capacity > m_count)
        Resize(m_count);
}

void SPackedPoints::Release()
{
    std::free(m_xy);
    std::free(m_strength);
    m_xy = nullptr;
    m_strength = nullptr;
    m_count = m_capacity = 0;
}

void SPackedPoints::Grow(uint64_t need)
{
    // Half again: a line's points mostly come with a reserve, the rest one by one.
    uint64_t capacity = std::max<uint64_t>({need, 8, uint64_t(m_capacity) + m_capacity / 2});
    if (need > UINT32_MAX) throw std::bad_alloc();
    Resize(uint32_t(std::min<uint64_t>(capacity, UINT32_MAX)));
}

void SPackedPoints::Resize(uint32_t capacity)
{
    void* mem = std::realloc(m_xy, sizeof(double) * 2 * size_t(capacity));
    if (!mem) throw std::bad_alloc();
    m_xy = static_cast<double*>(mem);
    if (m_strength) {
        void* s = std::realloc(m_strength, sizeof(uint32_t) * size_t(capacity));
        if (!s) throw std::bad_alloc();
        m_strength = static_cast<uint32_t*>(s);
    }
    m_capacity = capacity;
}

void SPackedPoints::KeepStrength(uint32_t strength)
{
    m_strength = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(m_capacity)));
    if (!m_strength) throw std::bad_alloc();
    std::fill(m_strength, m_strength + m_count, kFullStrength);
    m_strength[m_count] = strength;
}
