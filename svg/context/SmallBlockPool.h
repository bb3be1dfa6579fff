#pragma once

#include "BriefLock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Memory for the many small objects of a drawing (elements, attribute lists,
// canvas items). Blocks of one size class are cut from 2 MiB chunks taken from
// the system at once and marked for huge pages: a drawing of a million paths
// otherwise pays a page fault for every few objects and a long merge of freed
// heap chunks when it is closed. Freed blocks go back to their chunk's free
// list; a chunk left empty is given back to the system, one spare per size
// class kept for the next drawing. Safe from any thread: each size class has
// its own lock, and a block may be freed by another thread than took it.
// A pool may prepare chunks ahead: a class that keeps taking chunks (a large
// drawing being read) finds its next one mapped and its pages touched by a
// thread of the pool's own. The kernel zeroes a fresh page on the thread that
// touches it first, which is otherwise the reading thread. A class that empties
// a chunk is not growing and lets go of the chunk prepared for it. A class's
// first chunk starts on small pages; while the pool is asked to (a drawing the
// canvas is about to paint being read), a class that has used kCollapseAfter of
// it has the same thread turn the chunk into one huge page: a class that grows
// that far will likely use much of it, and its thread then takes no more faults.
// The rest of that page is held for nothing if the class grows no further: the
// pool is asked only where the window's wait matters more than that memory.
class SmallBlockPool
{
public:
    static constexpr std::size_t kChunkSize = std::size_t(2) << 20;
    static constexpr std::size_t kLargestBlock = 1024;

    SmallBlockPool() = default;
    // Gives every chunk back: blocks still out are lost with it.
    ~SmallBlockPool();
    SmallBlockPool(const SmallBlockPool &) = delete;
    SmallBlockPool &operator=(const SmallBlockPool &) = delete;

    // A block of at least size bytes, aligned for any object; sizes above the
    // largest block come from the global operator new.
    void *allocate(std::size_t size);
    // size must be the size given when the block was taken.
    void deallocate(void *block, std::size_t size) noexcept;

    // Chunks held from the system, spares included, chunks prepared ahead not.
    std::size_t chunkCount() const;
    // From now on a class taking its kChunksBeforeAhead-th chunk or later has the
    // next one prepared ahead. The model's pool does so.
    void prepareAhead();
    static constexpr std::size_t kChunksBeforeAhead = 2;
    // The blocks of a first chunk handed out before it is asked to become a huge page.
    static constexpr std::size_t kCollapseAfter = std::size_t(128) << 10;
    // First chunks turned into a huge page, of those asked (the kernel may refuse).
    std::size_t collapsedCount() const;
    // Whether a first chunk used past kCollapseAfter becomes a huge page (off at first;
    // only in a pool that prepares ahead).
    void setCollapsesFirstChunks(bool on) { m_collapsesFirstChunks = on; }
    bool collapsesFirstChunks() const { return m_collapsesFirstChunks; }
    // Chunks prepared and not yet taken.
    std::size_t preparedCount() const;
    // The size of the blocks that a request of size bytes is served with.
    static std::size_t blockSize(std::size_t size);
    // Maps and touches chunks for at least bytes of blocks now, ahead of the
    // classes that will want new chunks: a measurement that sets the process's
    // memory up before its timed part reaches the pool's memory this way. Kept
    // until taken or the pool ends; a class takes one before mapping any.
    void reserve(std::size_t bytes);
    // Chunks reserved and not yet taken.
    std::size_t reservedCount() const;

    // The pool of the drawing model, kept until the process ends. In sanitizer
    // builds these two take the global operator new and delete instead, so
    // every object stays visible to the sanitizer.
    static void *take(std::size_t size);
    static void giveBack(void *block, std::size_t size) noexcept;
    // reserve() on the model's pool (nothing in sanitizer builds).
    static void reserveForModel(std::size_t bytes);
    // The model's pool collapses first chunks while at least one read holds it so
    // (hold true, then false once read).
    static void holdModelFirstChunksCollapsing(bool hold);
    static bool modelCollapsesFirstChunks();
    // The model's pool, to look at (its counts).
    static const SmallBlockPool &modelPool() { return model(); }

private:
    struct Chunk;
    struct SizeClass {
        mutable BriefLock lock;
        Chunk *withRoom = nullptr; // chunks with a free or never used block
        Chunk *spare = nullptr;    // an empty chunk kept for reuse
        Chunk *newest = nullptr;   // head of the list of all chunks
        std::size_t chunks = 0;
        void *prepared = nullptr;  // a chunk's memory, mapped and touched ahead
        bool preparing = false;    // asked of the preparing thread, not yet there
    };

    static constexpr std::size_t kClassCount = 28;
    static std::size_t classIndex(std::size_t size);
    static std::size_t classBlockSize(std::size_t index);
    static Chunk *chunkOf(void *block);
    static char *firstBlock(Chunk *chunk);
    static SmallBlockPool &model();
    Chunk *newChunk(std::size_t index);
    // A chunk's memory on a chunk boundary; huge: marked for huge pages.
    static void *mapChunk(bool huge);
    static void touchChunk(void *memory);
    void *takeReserved();
    bool preparerRunning();
    void askToPrepare(std::size_t index);
    void askToCollapse(Chunk *chunk);
    void prepareLoop();
    void prepare(std::size_t index);
    // False when the kernel was busy with the chunk's pages and it is worth another try.
    bool collapse(std::size_t index, Chunk *chunk);
    static void releaseChunk(Chunk *chunk);
    static void unlink(SizeClass &sizeClass, Chunk *chunk);
    static void pushFront(SizeClass &sizeClass, Chunk *chunk);

    std::array<SizeClass, kClassCount> m_classes;
    // The preparing thread's requests, in the order asked: a class's next chunk,
    // or (collapse set) its first chunk turned into a huge page.
    struct Request {
        std::size_t index = 0;
        Chunk *collapse = nullptr;
        int attempts = 0;
        std::chrono::steady_clock::time_point due;
    };
    std::mutex m_prepareLock;
    std::condition_variable m_prepareWake;
    std::vector<Request> m_requests;
    // Collapses the kernel put off, each to be tried again from its due time on; the
    // preparing thread's own.
    std::vector<Request> m_retries;
    std::atomic<std::size_t> m_collapsed{0};
    std::atomic<bool> m_collapsesFirstChunks{false};
    bool m_preparesAhead = false;
    bool m_stopping = false;
    std::thread m_preparer;
    mutable std::mutex m_reserveLock;
    std::vector<void *> m_reserved;
};
