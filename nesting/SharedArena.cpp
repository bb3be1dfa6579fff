/*
 * Hands out memory by moving one offset through the newest block, and opens another block when a
 * request does not fit. What is left of the older block is not used again. The destructor frees
 * the blocks whole, so nothing allocated here may be used after it.
 */
#include "nesting/SharedArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace nesting {

namespace {

constexpr std::size_t kBlock = std::size_t(8) << 20;

void *blockOf(std::size_t size)
{
#if defined(__linux__) && defined(MAP_POPULATE)
    // All pages mapped in one call: a page fault each costs far more.
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // MAP_FAILED is not null, while do_allocate tests for null.
    return p == MAP_FAILED ? nullptr : p;
#else
    return std::malloc(size);
#endif
}

void freeBlock(void *p, std::size_t size)
{
#if defined(__linux__) && defined(MAP_POPULATE)
    // munmap needs the size, so each block stores it.
    munmap(p, size);
#else
    (void)size;
    std::free(p);
#endif
}

} // namespace

SharedArena::~SharedArena()
{
    for (const Block &b : blocks)
        freeBlock(b.start, b.size);
}

void *SharedArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Where an aligned piece of the last block would start.
    auto alignedAt = [&]() {
        // With a block starting at a multiple of 8, used = 13 and an alignment of 8, the next
        // piece starts at offset 16.
        const std::uintptr_t free = reinterpret_cast<std::uintptr_t>(blocks.back().start) + used;
        return std::size_t((free + alignment - 1) / alignment * alignment - reinterpret_cast<std::uintptr_t>(blocks.back().start));
    };
    if (blocks.empty() || alignedAt() + bytes > blocks.back().size) {
        // The added alignment leaves room for the shift, so a request larger than kBlock fits a
        // block of its own.
        const std::size_t size = std::max(kBlock, bytes + alignment);
        char *start = static_cast<char *>(blockOf(size));
        if (!start)
            throw std::bad_alloc();
        blocks.push_back({start, size});
        used = 0;
    }
    const std::size_t at = alignedAt();
    used = at + bytes;
    return blocks.back().start + at;
}

} // namespace nesting
