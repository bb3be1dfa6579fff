#pragma once

#include <cstddef>

// Memory for a large buffer held for a while, such as a file's bytes read whole,
// its whole 2 MiB pieces on huge pages where the system gives them. A buffer of
// the C library's heap this large is mapped afresh on small pages: the kernel
// faults each 4 KiB in as the file is copied into it, and a virtual machine's
// shadow pages fault each again at the first look from the program. One huge
// page takes both faults once for 2 MiB. What is left over a whole piece stays on
// small pages, faulted in at once: the buffer holds no more memory than its
// bytes. A byte of zero follows the buffer, as in a QByteArray.
class HugePageBuffer
{
public:
    // size bytes, or none (data() null) for none or when the system gives no memory.
    // wholePages: the last piece on a huge page too, up to 2 MiB held beyond the bytes
    // for a buffer held briefly where the wait matters more.
    explicit HugePageBuffer(std::size_t size, bool wholePages = false);
    ~HugePageBuffer();
    HugePageBuffer(const HugePageBuffer &) = delete;
    HugePageBuffer &operator=(const HugePageBuffer &) = delete;

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Gives the memory back now; data() is null after.
    void release();

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
};
