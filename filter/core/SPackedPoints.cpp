/*
 * Stores points in malloc'ed blocks that copies share: copying takes the same pointers and raises
 * the holder count in the Head before the x, y pairs. Code that writes points first goes through
 * Grow(), Resize() or Unshare() if the block is shared, which gives the store blocks of its own.
 * The strength block has no count; it is shared and freed along with the x, y block, and both have
 * room for m_capacity points.
 */
#include "SPackedPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

SPackedPoints::SPackedPoints(const SPackedPoints& other)
{
    *this = other;
}

SPackedPoints& SPackedPoints::operator=(const SPackedPoints& other)
{
    // Stores on the same block already count as two holders; for self-assignment, Release() below
    // could free the very block to be copied.
    if (this == &other || SharesWith(other)) {
        m_count = other.m_count;
        return *this;
    }
    Release();
    // An empty store's reserved room is not handed on.
    if (other.m_count == 0) return *this;
    other.HeadOf()->holders.fetch_add(1, std::memory_order_relaxed);
    m_xy = other.m_xy;
    m_strength = other.m_strength;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    return *this;
}

// -0.0 == 0.0 holds, so the sign bit is tested too; At() could only give +0.0 back.
bool SPackedPoints::IsPlainZ(double z) { return z == 0.0 && !std::signbit(z); }

bool SPackedPoints::Fits(const GPoint& p) { return IsPlainZ(p.z) && p.reserved == 0; }

void SPackedPoints::Append(const GPoint* points, uint32_t n)
{
    if (n == 0) return;
    Reserve(n);
    // Reserve() returns early when the capacity suffices, even for a shared block, so the copy is
    // forced here before anything is written.
    if (IsShared()) Grow(uint64_t(m_count) + n);
    double* xy = m_xy + 2 * size_t(m_count);
    uint32_t i = 0;
    // Full-strength points need no strength block until another strength comes.
    if (!m_strength) {
        for (; i < n && points[i].strength == kFullStrength; ++i) {
            xy[2 * i] = points[i].x;
            xy[2 * i + 1] = points[i].y;
        }
        m_count += i;
        if (i == n) return;
        xy += 2 * size_t(i);
        points += i;
        n -= i;
        // m_count must already include the full-strength run, as KeepStrength() fills that many
        // entries. With 10 points held and a third new one of strength 0, i is 2, entries 0 to 11
        // become full and entry 12 gets 0; the loop below then goes on from entry 12.
        KeepStrength(points[0].strength);
    }
    uint32_t* strength = m_strength + m_count;
    for (uint32_t k = 0; k < n; ++k) {
        xy[2 * k] = points[k].x;
        xy[2 * k + 1] = points[k].y;
        strength[k] = points[k].strength;
    }
    m_count += n;
}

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
    else if (m_capacity > m_count && !IsShared())
        Resize(m_count);
}

void SPackedPoints::Release()
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last holder.
    if (m_xy && HeadOf()->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        HeadOf()->~Head();
        std::free(HeadOf());
        std::free(m_strength);
    }
    m_xy = nullptr;
    m_strength = nullptr;
    m_count = m_capacity = 0;
}

// Adding one point to a full store of 4 gives max(5, 8, 6) = 8; to one of 100, max(101, 8, 150) =
// 150.
void SPackedPoints::Grow(uint64_t need)
{
    // Half again: a line's points mostly come with a reserve, the rest one by one.
    uint64_t capacity = std::max<uint64_t>({need, 8, uint64_t(m_capacity) + m_capacity / 2});
    if (need > UINT32_MAX) throw std::bad_alloc();
    capacity = std::min<uint64_t>(capacity, UINT32_MAX);
    if (IsShared())
        Unshare(uint32_t(capacity));
    else
        Resize(uint32_t(capacity));
}

namespace {
// A block of millions of points is touched page by page as it fills: in pages of
// 2 MB the kernel takes one fault where it took 512.
void AskForLargePages(void* block, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t(1) << 21;
    if (bytes < 4 * kLarge) return;
    // The start is rounded up and the end down to 2 MB, so only whole large pages inside the block
    // are named: a block of 8 MB at address 3 MB gives 4 MB to 10 MB.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
} // namespace

void SPackedPoints::Resize(uint32_t capacity)
{
    // A shared block cannot go through realloc, which may move it while other stores still point
    // into it.
    if (IsShared()) {
        Unshare(std::max(capacity, m_count));
        return;
    }
    const bool fresh = !m_xy;
    // The Head moves along with the points, so the holder count survives; only a fresh block needs
    // one constructed.
    void* mem = std::realloc(fresh ? nullptr : HeadOf(), sizeof(Head) + sizeof(double) * 2 * size_t(capacity));
    if (!mem) throw std::bad_alloc();
    if (fresh) new (mem) Head();
    AskForLargePages(mem, sizeof(Head) + sizeof(double) * 2 * size_t(capacity));
    m_xy = reinterpret_cast<double*>(static_cast<Head*>(mem) + 1);
    if (m_strength) {
        void* s = std::realloc(m_strength, sizeof(uint32_t) * size_t(capacity));
        if (!s) throw std::bad_alloc();
        m_strength = static_cast<uint32_t*>(s);
        AskForLargePages(s, sizeof(uint32_t) * size_t(capacity));
    }
    m_capacity = capacity;
}

void SPackedPoints::Unshare(uint32_t capacity)
{
    // Both new blocks are made and filled before Release(), so a failed allocation leaves the
    // store as it was. Release() also zeroes m_count, hence the saved copy.
    void* mem = std::malloc(sizeof(Head) + sizeof(double) * 2 * size_t(capacity));
    if (!mem) throw std::bad_alloc();
    Head* head = new (mem) Head();
    double* xy = reinterpret_cast<double*>(head + 1);
    uint32_t* strength = nullptr;
    if (m_strength) {
        strength = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(capacity)));
        if (!strength) {
            std::free(mem);
            throw std::bad_alloc();
        }
        std::memcpy(strength, m_strength, sizeof(uint32_t) * m_count);
    }
    std::memcpy(xy, m_xy, sizeof(double) * 2 * m_count);
    const uint32_t count = m_count;
    Release();
    m_xy = xy;
    m_strength = strength;
    m_count = count;
    m_capacity = capacity;
}

void SPackedPoints::KeepStrength(uint32_t strength)
{
    // Sized by capacity, not count, so later appends need no check of their own. The caller must
    // have room for the point at m_count and counts it afterwards.
    m_strength = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(m_capacity)));
    if (!m_strength) throw std::bad_alloc();
    std::fill(m_strength, m_strength + m_count, kFullStrength);
    m_strength[m_count] = strength;
}
