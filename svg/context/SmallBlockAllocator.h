#pragma once

#include "svg/context/SmallBlockPool.h"

#include <cstddef>
#include <type_traits>

// A standard allocator over the model's small-block pool, for the short
// arrays every element holds (its attributes, its style properties).
template <class T> class SmallBlockAllocator
{
public:
    using value_type = T;
    using is_always_equal = std::true_type;

    SmallBlockAllocator() noexcept = default;
    template <class U> SmallBlockAllocator(const SmallBlockAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(SmallBlockPool::take(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { SmallBlockPool::giveBack(p, n * sizeof(T)); }

    template <class U> bool operator==(const SmallBlockAllocator<U> &) const noexcept { return true; }
    template <class U> bool operator!=(const SmallBlockAllocator<U> &) const noexcept { return false; }
};
