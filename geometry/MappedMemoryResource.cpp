#include "MappedMemoryResource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

void *MappedMemoryResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    // A mapping starts on a page, which is aligned enough for anything asked here.
    if (alignment > std::size_t(sysconf(_SC_PAGESIZE)))
        throw std::bad_alloc();
    void *p = mmap(nullptr, bytes ? bytes : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

void MappedMemoryResource::do_deallocate(void *p, std::size_t bytes, std::size_t)
{
    munmap(p, bytes ? bytes : 1);
}

bool MappedMemoryResource::do_is_equal(const std::pmr::memory_resource &other) const noexcept
{
    return this == &other;
}
