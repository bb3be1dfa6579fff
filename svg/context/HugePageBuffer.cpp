#include "HugePageBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

HugePageBuffer::HugePageBuffer(std::size_t size)
{
    // Whole huge pages, room for the closing zero included, on a huge page's boundary:
    // mapped with a huge page to spare, the ends that are not needed given back.
    const std::size_t wanted = (size + 1 + kHugePage - 1) / kHugePage * kHugePage;
    if (wanted < size)
        return;
    const std::size_t span = wanted + kHugePage;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + wanted < start + span)
        munmap(reinterpret_cast<void *>(aligned + wanted), start + span - aligned - wanted);
    m_data = reinterpret_cast<char *>(aligned);
    m_mapped = wanted;
    m_size = size;
#ifdef MADV_HUGEPAGE
    madvise(m_data, m_mapped, MADV_HUGEPAGE);
#endif
    // A fresh mapping reads as zeros: the closing zero is there already.
}

HugePageBuffer::~HugePageBuffer()
{
    release();
}

void HugePageBuffer::release()
{
    if (m_data)
        munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = m_mapped = 0;
}
