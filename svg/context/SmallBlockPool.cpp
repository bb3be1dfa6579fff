#include "SmallBlockPool.h"

#include "AlignedMapping.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    // A first chunk on small pages: where handing out blocks asks for it to become
    // a huge page; none once asked, and for a chunk that is one already.
    char *collapseAt = nullptr;
};

namespace {
constexpr std::size_t kSmallStep = 16;
constexpr std::size_t kSmallLimit = 256;
constexpr std::size_t kLargeStep = 64;
constexpr std::size_t kSmallClasses = kSmallLimit / kSmallStep;

// Linux's synchronous huge page collapse (6.1 and later); older kernels refuse it.
#ifdef MADV_COLLAPSE
constexpr int kMadviseCollapse = MADV_COLLAPSE;
#else
constexpr int kMadviseCollapse = 25;
#endif
constexpr int kCollapseAttempts = 10, kCollapsesAtOnce = 3;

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
    void *memory = mapAligned(kChunkSize, kChunkSize);
    if (!memory)
        throw std::bad_alloc();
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
    // often the only one and mostly empty, starts on small pages, and becomes a
    // huge page only once the class has used kCollapseAfter of it.
    const bool small = !memory && sizeClass.chunks == 0;
    if (!memory)
        memory = mapChunk(!small);
    if (!reserved && sizeClass.chunks + 1 >= kChunksBeforeAhead && !sizeClass.preparing)
        askToPrepare(index);
    auto *chunk = new (memory) Chunk;
    chunk->blockSize = classBlockSize(index);
    chunk->unused = firstBlock(chunk);
    if (small)
        chunk->collapseAt = chunk->unused + kCollapseAfter;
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
        if (chunk->collapseAt && chunk->unused >= chunk->collapseAt && m_collapsesFirstChunks) {
            chunk->collapseAt = nullptr;
            askToCollapse(chunk);
        }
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

// Called under m_prepareLock.
bool SmallBlockPool::preparerRunning()
{
    if (!m_preparesAhead || m_stopping)
        return false;
    if (!m_preparer.joinable()) {
        try {
            m_preparer = std::thread(&SmallBlockPool::prepareLoop, this);
        } catch (const std::system_error &) {
            // No thread to be had: chunks are mapped as they are taken.
            m_preparesAhead = false;
            return false;
        }
    }
    return true;
}

// Called under the class's lock; the preparing thread takes that lock only
// without holding its own.
void SmallBlockPool::askToPrepare(std::size_t index)
{
    std::lock_guard<std::mutex> hold(m_prepareLock);
    if (!preparerRunning())
        return;
    m_classes[index].preparing = true;
    m_requests.push_back({index, nullptr, 0, {}});
    m_prepareWake.notify_one();
}

// Called under the chunk's class's lock, as askToPrepare.
void SmallBlockPool::askToCollapse(Chunk *chunk)
{
    std::lock_guard<std::mutex> hold(m_prepareLock);
    if (!preparerRunning())
        return;
    m_requests.push_back({classIndex(chunk->blockSize), chunk, 0, {}});
    m_prepareWake.notify_one();
}

void SmallBlockPool::prepareLoop()
{
    std::unique_lock<std::mutex> held(m_prepareLock);
    for (;;) {
        m_prepareWake.wait(held, [this] { return m_stopping || !m_requests.empty() || !m_retries.empty(); });
        if (m_stopping)
            return;
        Request request;
        if (!m_requests.empty()) {
            request = m_requests.front();
            m_requests.erase(m_requests.begin());
        } else {
            // Only this thread keeps the retries: the soonest stays the soonest while it waits.
            const auto soonest = std::min_element(m_retries.begin(), m_retries.end(),
                                                  [](const Request &a, const Request &b) { return a.due < b.due; });
            if (m_prepareWake.wait_until(held, soonest->due, [this] { return m_stopping || !m_requests.empty(); }))
                continue;
            request = *soonest;
            m_retries.erase(soonest);
        }
        held.unlock();
        const bool again = request.collapse && !collapse(request.index, request.collapse);
        if (!request.collapse)
            prepare(request.index);
        held.lock();
        // Tried again at once a few times, then less and less often (a class still
        // filling the chunk fast may have slowed down by then); other requests first.
        if (again && ++request.attempts < kCollapseAttempts) {
            const int pause = request.attempts < kCollapsesAtOnce ? 0 : 1 << (request.attempts - kCollapsesAtOnce);
            request.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause);
            m_retries.push_back(request);
        }
    }
}

void SmallBlockPool::prepare(std::size_t index)
{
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
}

bool SmallBlockPool::collapse(std::size_t index, Chunk *chunk)
{
    // Only a chunk the class still holds: one given back since was asked for is
    // left alone. (Given back between this look and the call, it would at worst
    // make memory of someone else's a huge page: collapsing keeps every byte.)
    SizeClass &sizeClass = m_classes[index];
    {
        std::lock_guard<BriefLock> hold(sizeClass.lock);
        const Chunk *held = sizeClass.newest;
        while (held && held != chunk)
            held = held->olderChunk;
        if (!held)
            return true;
    }
    // The kernel copies the pages touched so far into one huge page; blocks in use
    // meanwhile keep their contents. A page being faulted in meanwhile makes it give
    // up for now (EAGAIN): the chunk is tried again.
    if (madvise(chunk, kChunkSize, kMadviseCollapse) == 0) {
        ++m_collapsed;
        return true;
    }
    return errno != EAGAIN;
}

std::size_t SmallBlockPool::collapsedCount() const
{
    return m_collapsed;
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

// Counted, not set: two drawings read at once (one for a canvas, one to be saved)
// must not leave the switch on for the reads after them.
void SmallBlockPool::holdModelFirstChunksCollapsing(bool hold)
{
#ifdef DRAVO_PLAIN_NEW
    (void)hold;
#else
    static std::mutex lock;
    static int holders = 0;
    std::lock_guard<std::mutex> guard(lock);
    holders += hold ? 1 : -1;
    model().setCollapsesFirstChunks(holders > 0);
#endif
}

bool SmallBlockPool::modelCollapsesFirstChunks()
{
#ifdef DRAVO_PLAIN_NEW
    return false;
#else
    return model().collapsesFirstChunks();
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
