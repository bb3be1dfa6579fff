#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

// Memory made the process's before a timed part, so that the part pays for its
// own work and not for the machine handing out fresh pages: on a virtual
// machine that gives freed memory back to its host, a page new to the process
// can cost the host's fault besides the kernel's, a millisecond a megabyte and
// more, and that only beyond what the kernel holds back.
//
// heapBytes: the C library's heap keeps all it takes from now on (no trimming,
// every block from the heap rather than mapped apart), and this much of it is
// taken, touched and freed. alsoTouch: more memory of the program's own made
// ready the same way (the model's pool reserving its chunks).
//
// The touching runs on a thread of its own. This kernel splits a thread's time
// between the program and the kernel by sampling at its ticks, scaled to the
// thread's whole time since it started: seconds of page zeroing on the caller's
// thread would be read, for a long while after, as the kernel's share of every
// timed part. The blocks are taken and freed on the caller's thread, so that
// they are of its heap (another thread's would come from an arena of its own).
inline void pretouchMemory(std::size_t heapBytes, const std::function<void()> &alsoTouch = {})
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
        blocks.push_back(block);
    }
    std::thread toucher([&blocks, &alsoTouch] {
        for (void *block : blocks)
            std::memset(block, 0, kBlock);
        if (alsoTouch)
            alsoTouch();
    });
    toucher.join();
    for (void *block : blocks)
        std::free(block);
}
