#include "SmallBlockPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

// The head of every chunk; the blocks follow it. A chunk holds blocks of one
// size only, so a block's chunk is found from its address alone.
struct SmallBlockPool::Chunk {
    Chunk *prev = nullptr; // among the chunks with room
    Chunk *next = nullptr;
    Chunk *olderChunk = nullptr; // every chunk of the class, for the pool's end
    Chunk *newerChunk = nullptr;
    void *freeList = nullptr; // freed blocks, each holding the next one's address
    char *unused = nullptr;   // first block never handed out
    char *end = nullptr;
    std::size_t blockSize = 0;
    std::size_t used = 0;
    bool hasRoom = false;
};

namespace {
constexpr std::size_t kSmallStep = 16;
constexpr std::size_t kSmallLimit = 256;
constexpr std::size_t kLargeStep = 64;
constexpr std::size_t kSmallClasses = kSmallLimit / kSmallStep;

} // namespace

char *SmallBlockPool::firstBlock(Chunk *chunk)
{
    constexpr std::size_t head = (sizeof(Chunk) + kSmallStep - 1) / kSmallStep * kSmallStep;
    return reinterpret_cast<char *>(chunk) + head;
}

SmallBlockPool::~SmallBlockPool()
{
    {
        std::lock_guard<std::mutex> hold(m_prepareLock);
        m_stopping = true;
    }
    m_prepareWake.notify_all();
    if (m_preparer.joinable())
        m_preparer.join();
    for (void *memory : m_reserved)
        munmap(memory, kChunkSize);
    for (SizeClass &sizeClass : m_classes) {
        if (sizeClass.prepared)
            munmap(sizeClass.prepared, kChunkSize);
        Chunk *newest = sizeClass.newest;
        while (newest) {
            Chunk *older = newest->olderChunk;
            releaseChunk(newest);
            newest = older;
        }
    }
}

std::size_t SmallBlockPool::classIndex(std::size_t size)
{
    if (size == 0)
        size = 1;
    if (size <= kSmallLimit)
        return (size + kSmallStep - 1) / kSmallStep - 1;
    return kSmallClasses + (size - kSmallLimit - 1) / kLargeStep;
}

std::size_t SmallBlockPool::classBlockSize(std::size_t index)
{
    if (index < kSmallClasses)
        return (index + 1) * kSmallStep;
    return kSmallLimit + (index - kSmallClasses + 1) * kLargeStep;
}

static_assert(kSmallClasses + (SmallBlockPool::kLargestBlock - kSmallLimit) / kLargeStep == 28,
              "size classes and their count disagree");

std::size_t SmallBlockPool::blockSize(std::size_t size)
{
    return size > kLargestBlock ? size : classBlockSize(classIndex(size));
}

SmallBlockPool::Chunk *SmallBlockPool::chunkOf(void *block)
{
    return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kChunkSize - 1));
}

void *SmallBlockPool::mapChunk(bool huge)
{
    // Twice the size mapped, then trimmed to a chunk on a chunk boundary: only
    // an aligned range can be backed by one huge page.
    const std::size_t span = 2 * kChunkSize;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kChunkSize - 1) & ~std::uintptr_t(kChunkSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kChunkSize < start + span)
        munmap(reinterpret_cast<void *>(aligned + kChunkSize), start + span - aligned - kChunkSize);
    void *memory = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    if (huge)
        madvise(memory, kChunkSize, MADV_HUGEPAGE);
#else
    (void)huge;
#endif
    return memory;
}

// One write a small page: with a huge page behind the range the first write
// brings all of it, and a range on small pages takes each.
void SmallBlockPool::touchChunk(void *memory)
{
    auto *bytes = static_cast<volatile char *>(memory);
    for (std::size_t at = 0; at < kChunkSize; at += 4096)
        bytes[at] = 0;
}

void SmallBlockPool::reserve(std::size_t bytes)
{
    const std::size_t chunks = (bytes + kChunkSize - 1) / kChunkSize;
    std::vector<void *> made;
    made.reserve(chunks);
    try {
        for (std::size_t i = 0; i < chunks; ++i) {
            made.push_back(mapChunk(true));
            touchChunk(made.back());
        }
    } catch (const std::bad_alloc &) {
        // As many as the system gave.
    }
    std::lock_guard<std::mutex> hold(m_reserveLock);
    m_reserved.insert(m_reserved.end(), made.begin(), made.end());
}

std::size_t SmallBlockPool::reservedCount() const
{
    std::lock_guard<std::mutex> hold(m_reserveLock);
    return m_reserved.size();
}

// Called under a class's lock.
void *SmallBlockPool::takeReserved()
{
    std::lock_guard<std::mutex> hold(m_reserveLock);
    if (m_reserved.empty())
        return nullptr;
    void *memory = m_reserved.back();
    m_reserved.pop_back();
    return memory;
}

SmallBlockPool::Chunk *SmallBlockPool::newChunk(std::size_t index)
{
    SizeClass &sizeClass = m_classes[index];
    void *memory = sizeClass.prepared;
    sizeClass.prepared = nullptr;
    // Reserved memory is resident already: nothing to prepare while it lasts.
    bool reserved = false;
    if (!memory) {
        memory = takeReserved();
        reserved = memory != nullptr;
    }
    // A huge page is resident whole from its first touch: a class's first chunk,
    // often the only one and mostly empty, stays on small pages.
    if (!memory)
        memory = mapChunk(sizeClass.chunks > 0);
    if (!reserved && sizeClass.chunks + 1 >= kChunksBeforeAhead && !sizeClass.preparing)
        askToPrepare(index);
    auto *chunk = new (memory) Chunk;
    chunk->blockSize = classBlockSize(index);
    chunk->unused = firstBlock(chunk);
    const std::size_t blocks = (static_cast<char *>(memory) + kChunkSize - chunk->unused) / chunk->blockSize;
    chunk->end = chunk->unused + blocks * chunk->blockSize;

    chunk->olderChunk = sizeClass.newest;
    if (sizeClass.newest)
        sizeClass.newest->newerChunk = chunk;
    sizeClass.newest = chunk;
    ++sizeClass.chunks;
    return chunk;
}

void SmallBlockPool::releaseChunk(Chunk *chunk)
{
    chunk->~Chunk();
    munmap(chunk, kChunkSize);
}

void SmallBlockPool::unlink(SizeClass &sizeClass, Chunk *chunk)
{
    if (chunk->prev)
        chunk->prev->next = chunk->next;
    else
        sizeClass.withRoom = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    chunk->prev = chunk->next = nullptr;
    chunk->hasRoom = false;
}

void SmallBlockPool::pushFront(SizeClass &sizeClass, Chunk *chunk)
{
    chunk->prev = nullptr;
    chunk->next = sizeClass.withRoom;
    if (sizeClass.withRoom)
        sizeClass.withRoom->prev = chunk;
    sizeClass.withRoom = chunk;
    chunk->hasRoom = true;
}

void *SmallBlockPool::allocate(std::size_t size)
{
    if (size > kLargestBlock)
        return ::operator new(size);
    const std::size_t index = classIndex(size);
    SizeClass &sizeClass = m_classes[index];
    std::lock_guard<BriefLock> hold(sizeClass.lock);
    Chunk *chunk = sizeClass.withRoom;
    if (!chunk) {
        if (sizeClass.spare) {
            chunk = sizeClass.spare;
            sizeClass.spare = nullptr;
        } else {
            chunk = newChunk(index);
        }
        pushFront(sizeClass, chunk);
    }
    void *block;
    if (chunk->freeList) {
        block = chunk->freeList;
        chunk->freeList = *static_cast<void **>(block);
    } else {
        block = chunk->unused;
        chunk->unused += chunk->blockSize;
    }
    ++chunk->used;
    if (!chunk->freeList && chunk->unused == chunk->end)
        unlink(sizeClass, chunk);
    return block;
}

void SmallBlockPool::deallocate(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    SizeClass &sizeClass = m_classes[classIndex(size)];
    Chunk *chunk = chunkOf(block);
    Chunk *gone = nullptr;
    void *unprepared = nullptr;
    {
        std::lock_guard<BriefLock> hold(sizeClass.lock);
        *static_cast<void **>(block) = chunk->freeList;
        chunk->freeList = block;
        --chunk->used;
        if (!chunk->hasRoom)
            pushFront(sizeClass, chunk);
        if (chunk->used != 0)
            return;
        // Empty: kept as the class's spare, started afresh, or given back. A class
        // emptying chunks is not growing: a chunk prepared for it goes too.
        unlink(sizeClass, chunk);
        chunk->freeList = nullptr;
        chunk->unused = firstBlock(chunk);
        std::swap(unprepared, sizeClass.prepared);
        if (!sizeClass.spare) {
            sizeClass.spare = chunk;
        } else {
            if (chunk->olderChunk)
                chunk->olderChunk->newerChunk = chunk->newerChunk;
            if (chunk->newerChunk)
                chunk->newerChunk->olderChunk = chunk->olderChunk;
            else
                sizeClass.newest = chunk->olderChunk;
            --sizeClass.chunks;
            gone = chunk;
        }
    }
    if (unprepared)
        munmap(unprepared, kChunkSize);
    if (gone)
        releaseChunk(gone);
}

void SmallBlockPool::prepareAhead()
{
    std::lock_guard<std::mutex> hold(m_prepareLock);
    m_preparesAhead = true;
}

std::size_t SmallBlockPool::preparedCount() const
{
    std::size_t count = 0;
    for (const SizeClass &sizeClass : m_classes) {
        std::lock_guard<BriefLock> hold(sizeClass.lock);
        count += sizeClass.prepared ? 1 : 0;
    }
    return count;
}

// Called under the class's lock; the preparing thread takes that lock only
// without holding its own.
void SmallBlockPool::askToPrepare(std::size_t index)
{
    std::lock_guard<std::mutex> hold(m_prepareLock);
    if (!m_preparesAhead || m_stopping)
        return;
    if (!m_preparer.joinable()) {
        try {
            m_preparer = std::thread(&SmallBlockPool::prepareLoop, this);
        } catch (const std::system_error &) {
            // No thread to be had: chunks are mapped as they are taken.
            m_preparesAhead = false;
            return;
        }
    }
    m_classes[index].preparing = true;
    m_requests.push_back(index);
    m_prepareWake.notify_one();
}

void SmallBlockPool::prepareLoop()
{
    std::unique_lock<std::mutex> held(m_prepareLock);
    for (;;) {
        m_prepareWake.wait(held, [this] { return m_stopping || !m_requests.empty(); });
        if (m_stopping)
            return;
        const std::size_t index = m_requests.front();
        m_requests.erase(m_requests.begin());
        held.unlock();
        void *memory = nullptr;
        try {
            memory = mapChunk(true);
            touchChunk(memory);
        } catch (const std::bad_alloc &) {
            memory = nullptr;
        }
        SizeClass &sizeClass = m_classes[index];
        void *unused = nullptr;
        {
            std::lock_guard<BriefLock> hold(sizeClass.lock);
            sizeClass.preparing = false;
            if (sizeClass.prepared)
                unused = memory;
            else
                sizeClass.prepared = memory;
        }
        if (unused)
            munmap(unused, kChunkSize);
        held.lock();
    }
}

std::size_t SmallBlockPool::chunkCount() const
{
    std::size_t count = 0;
    for (const SizeClass &sizeClass : m_classes) {
        std::lock_guard<BriefLock> hold(sizeClass.lock);
        count += sizeClass.chunks;
    }
    return count;
}

SmallBlockPool &SmallBlockPool::model()
{
    // Never destroyed: objects freed while the process ends still find it.
    static SmallBlockPool *const pool = [] {
        auto *made = new SmallBlockPool;
        made->prepareAhead();
        return made;
    }();
    return *pool;
}

void *SmallBlockPool::take(std::size_t size)
{
#ifdef DRAVO_PLAIN_NEW
    return ::operator new(size);
#else
    return model().allocate(size);
#endif
}

void SmallBlockPool::reserveForModel(std::size_t bytes)
{
#ifdef DRAVO_PLAIN_NEW
    (void)bytes;
#else
    model().reserve(bytes);
#endif
}

void SmallBlockPool::giveBack(void *block, std::size_t size) noexcept
{
#if defined(DRAVO_PLAIN_NEW) && defined(__cpp_sized_deallocation)
    ::operator delete(block, size);
#elif defined(DRAVO_PLAIN_NEW)
    // clang before 17 offers no sized delete unless asked for it.
    (void)size;
    ::operator delete(block);
#else
    model().deallocate(block, size);
#endif
}
