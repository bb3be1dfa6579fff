#pragma once

#include <cstddef>
#include <memory_resource>

// Memory mapped from the system for each request and unmapped when given back:
// none of it stays in the C library's heap, where short-lived blocks among
// long-lived ones would keep the process's memory up after they are freed.
// Meant as the upstream of a monotonic_buffer_resource, which asks for few,
// large blocks.
class MappedMemoryResource : public std::pmr::memory_resource
{
private:
    void *do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override;
};
