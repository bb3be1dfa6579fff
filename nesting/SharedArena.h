#pragma once

#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace nesting {

// Memory for what lives as long as its owner and is written by several
// threads: cut from large blocks under a lock, given back only all at once.
// The placer keeps hundreds of megabytes of no-fit polygons; taken from a
// worker thread's own heap, which grows a page at a time, and first touched
// a page at a time, they cost seconds. The blocks come whole, their pages
// mapped at once where the system allows it.
class SharedArena : public std::pmr::memory_resource
{
public:
    SharedArena() = default;
    ~SharedArena() override;
    SharedArena(const SharedArena &) = delete;
    SharedArena &operator=(const SharedArena &) = delete;

private:
    void *do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void *, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    struct Block
    {
        char *start;
        std::size_t size;
    };

    std::mutex mutex;
    std::vector<Block> blocks;
    std::size_t used = 0; // of the last block
};

} // namespace nesting
