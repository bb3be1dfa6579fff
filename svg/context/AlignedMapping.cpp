/*
 * Gets memory on a large boundary from a system that promises only page alignment, by mapping too
 * much and unmapping the surplus at both ends.
 */
#include "AlignedMapping.h"

#include <sys/mman.h>

#include <cstdint>

void *mapAligned(std::size_t size, std::size_t alignment)
{
    // An alignment's worth more mapped, then the ends not needed given back.
    if (size == 0 || size > std::size_t(-1) - alignment)
        return nullptr;
    const std::size_t span = size + alignment;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds start up to the boundary: 0x1003000 with an alignment of 0x200000 gives 0x1200000.
    const std::uintptr_t aligned = (start + alignment - 1) & ~std::uintptr_t(alignment - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + size < start + span)
        munmap(reinterpret_cast<void *>(aligned + size), start + span - aligned - size);
    return reinterpret_cast<void *>(aligned);
}
