#include "HugePageBuffer.h"

#include "AlignedMapping.h"

#include <sys/mman.h>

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
    // Pages enough for the buffer and its closing zero, from a huge page's boundary on.
    if (size == 0 || size > std::size_t(-1) - 2 * kHugePage)
        return;
    const std::size_t page = wholePages ? kHugePage : kSmallPage;
    const std::size_t wanted = (size + 1 + page - 1) / page * page;
    m_data = static_cast<char *>(mapAligned(wanted, kHugePage));
    if (!m_data)
        return;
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
