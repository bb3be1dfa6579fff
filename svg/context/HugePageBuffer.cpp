#include "HugePageBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kSmallPage = 4096;
#ifdef MADV_POPULATE_WRITE
constexpr int kMadvisePopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kMadvisePopulateWrite = 23;
#endif
} // namespace

HugePageBuffer::HugePageBuffer(std::size_t size, bool wholePages)
{
    // Pages enough for the buffer and its closing zero, from a huge page's boundary
    // on: mapped with a huge page to spare, the ends not needed given back.
    const std::size_t page = wholePages ? kHugePage : kSmallPage;
    const std::size_t wanted = (size + 1 + page - 1) / page * page;
    if (size == 0 || size > std::size_t(-1) - 2 * kHugePage)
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
    // Huge pages for the whole ones only: the buffer holds no more than its small
    // pages would. The huge pages fault in on whichever thread writes them first
    // (the workers reading a large file); the small ones left over are faulted in
    // now, in one call instead of one fault a page (kernels before 5.14 refuse, and
    // they fault in as they are written).
    const std::size_t whole = wanted / kHugePage * kHugePage;
#ifdef MADV_HUGEPAGE
    if (whole > 0)
        madvise(m_data, whole, MADV_HUGEPAGE);
#endif
    if (whole < m_mapped)
        madvise(m_data + whole, m_mapped - whole, kMadvisePopulateWrite);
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
