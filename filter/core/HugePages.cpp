/*
 * Advises Linux to back large memory ranges with huge pages; elsewhere the calls do nothing. The
 * advice's result is ignored, since memory works the same without it.
 */
#include "HugePages.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

void PreferHugePages(void* block, size_t size)
{
#ifdef __linux__
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (size < 4 * kHuge) return;
    // Rounds inwards to whole 2 MB pages: 9 MB starting at 3 MB gives 4 to 12 MB.
    uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

void PreferHugePagesForThreadHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    constexpr uintptr_t kHeap = uintptr_t(64) << 20;
    void* probe = std::malloc(64);
    if (!probe) return;
    uintptr_t base = reinterpret_cast<uintptr_t>(probe) & ~(kHeap - 1);
    madvise(reinterpret_cast<void*>(base), kHeap, MADV_HUGEPAGE);
    std::free(probe);
#endif
}
