/*
 * Keeps the points in one malloc'ed block with the top of the stack at m_count - 1. Push() doubles
 * a full block through SetCapacity(), from 1024 to 2048 and so on.
 */
#include "SPointArray.h"

#include <cstdlib>
#include <new>

namespace {
GPoint* AllocPoints(uint32_t n)
{
    // Asks for one point even when n is 0, so null can only mean failure.
    GPoint* p = static_cast<GPoint*>(std::malloc(sizeof(GPoint) * (n ? n : 1)));
    if (!p) throw std::bad_alloc();
    for (uint32_t i = 0; i < n; ++i) new (&p[i]) GPoint();
    return p;
}
} // namespace

SPointArray::SPointArray() : m_capacity(1024), m_count(0), m_points(AllocPoints(1024)) {}
SPointArray::~SPointArray() { std::free(m_points); }

void SPointArray::Push(const GPoint& p)
{
    if (m_count >= m_capacity) {
        uint32_t keep = m_count;
        SetCapacity(m_capacity ? m_capacity * 2 : 1024);
        m_count = keep;
    }
    m_points[m_count++] = p;
}

GPoint SPointArray::Pop()
{
    if (m_count == 0) return GPoint();
    return m_points[--m_count];
}

void SPointArray::SetCapacity(uint32_t n)
{
    GPoint* np = AllocPoints(n);
    // A capacity below the count drops the topmost points.
    uint32_t keep = m_count < n ? m_count : n;
    for (uint32_t i = 0; i < keep; ++i) np[i] = m_points[i];
    std::free(m_points);
    m_points = np;
    m_capacity = n;
    m_count = keep;
}
