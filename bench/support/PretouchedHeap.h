#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <vector>

// Memory made the process's before a timed part, so that the part pays for its
// own work and not for the machine handing out fresh pages: on a virtual
// machine that gives freed memory back to its host, a page new to the process
// can cost the host's fault besides the kernel's, a millisecond a megabyte and
// more, and that only beyond what the kernel holds back.
//
// heapBytes: the C library's heap keeps all it takes from now on (no trimming,
// every block from the heap rather than mapped apart), and this much of
// it is taken, touched and freed. mappedBytes: then so much memory is mapped,
// touched and unmapped, so that the kernel holds it ready for the memory a
// program maps itself (the model's pool of small blocks) right after.
inline void pretouchMemory(std::size_t heapBytes, std::size_t mappedBytes)
{
    mallopt(M_TRIM_THRESHOLD, -1); // taken as the largest size: never trimmed
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_MAX, 0); // nor the larger ones
    constexpr std::size_t kBlock = 16 << 20;
    std::vector<void *> blocks;
    blocks.reserve(heapBytes / kBlock + 1);
    for (std::size_t taken = 0; taken < heapBytes; taken += kBlock) {
        void *block = std::malloc(kBlock);
        if (!block)
            break;
        std::memset(block, 0, kBlock);
        blocks.push_back(block);
    }
    for (void *block : blocks)
        std::free(block);
    if (mappedBytes == 0)
        return;
    void *mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    madvise(mapped, mappedBytes, MADV_HUGEPAGE);
    std::memset(mapped, 0, mappedBytes);
    munmap(mapped, mappedBytes);
}
