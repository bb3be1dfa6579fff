#include "svg/context/BriefLock.h"
#include "svg/context/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Block {
    unsigned char *memory;
    std::size_t size;
};

// Fills a block with a pattern made from its address and size, so a block
// handed out twice or overlapping another shows as a changed pattern.
unsigned char patternByte(const Block &b, std::size_t i)
{
    return static_cast<unsigned char>((reinterpret_cast<std::uintptr_t>(b.memory) >> 4) + b.size + i);
}

void fill(const Block &b)
{
    for (std::size_t i = 0; i < b.size; ++i)
        b.memory[i] = patternByte(b, i);
}

bool intact(const Block &b)
{
    for (std::size_t i = 0; i < b.size; ++i) {
        if (b.memory[i] != patternByte(b, i))
            return false;
    }
    return true;
}

Block take(SmallBlockPool &pool, std::size_t size)
{
    Block b{static_cast<unsigned char *>(pool.allocate(size)), size};
    fill(b);
    return b;
}

} // namespace

TEST(SmallBlockPool, FreedBlockIsHandedOutAgain)
{
    SmallBlockPool pool;
    void *first = pool.allocate(48);
    void *second = pool.allocate(48);
    EXPECT_NE(first, second);
    pool.deallocate(first, 48);
    // The same class (48 rounds to the same block as 40) takes the freed block.
    EXPECT_EQ(pool.allocate(40), first);
    pool.deallocate(first, 40);
    pool.deallocate(second, 48);
}

TEST(SmallBlockPool, SizesRoundUpToTheirClass)
{
    const struct {
        std::size_t request;
        std::size_t block;
    } cases[] = {
        {0, 16}, {1, 16}, {16, 16}, {17, 32}, {255, 256}, {256, 256},
        {257, 320}, {320, 320}, {321, 384}, {1000, 1024}, {1024, 1024}, {1025, 1025},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SmallBlockPool::blockSize(c.request), c.block) << c.request;
}

// Blocks of every size at once, freed in a shuffled order and taken again:
// each one aligned, none overlapping another, freed ones reused.
TEST(SmallBlockPool, ManySizesKeepTheirContents)
{
    SmallBlockPool pool;
    std::mt19937 random(7);
    std::vector<Block> blocks;
    for (int round = 0; round < 20; ++round) {
        for (std::size_t size = 1; size <= 1100; size += 13)
            blocks.push_back(take(pool, size));
    }
    for (const Block &b : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.memory) % alignof(std::max_align_t), 0u);
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    const std::size_t half = blocks.size() / 2;
    std::set<unsigned char *> freed;
    for (std::size_t i = half; i < blocks.size(); ++i) {
        ASSERT_TRUE(intact(blocks[i]));
        if (blocks[i].size <= SmallBlockPool::kLargestBlock)
            freed.insert(blocks[i].memory);
        pool.deallocate(blocks[i].memory, blocks[i].size);
    }
    blocks.resize(half);
    std::size_t reused = 0;
    for (int round = 0; round < 10; ++round) {
        for (std::size_t size = 1; size <= 1100; size += 13) {
            blocks.push_back(take(pool, size));
            reused += freed.count(blocks.back().memory);
        }
    }
    EXPECT_GT(reused, 0u);
    for (const Block &b : blocks) {
        ASSERT_TRUE(intact(b));
        pool.deallocate(b.memory, b.size);
    }
}

// A drawing read, closed and read again: the second reading takes no more
// memory from the system than the first, and closing gives most of it back.
TEST(SmallBlockPool, LoadCloseLoadDoesNotGrow)
{
    SmallBlockPool pool;
    const std::size_t sizes[] = {48, 96, 176, 400, 640};
    std::vector<Block> blocks;
    std::size_t afterFirstLoad = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int i = 0; i < 100000; ++i) {
            const std::size_t size = sizes[i % 5];
            blocks.push_back({static_cast<unsigned char *>(pool.allocate(size)), size});
        }
        if (cycle == 0)
            afterFirstLoad = pool.chunkCount();
        EXPECT_EQ(pool.chunkCount(), afterFirstLoad) << "cycle " << cycle;
        for (const Block &b : blocks)
            pool.deallocate(b.memory, b.size);
        blocks.clear();
        // One empty chunk kept for each size used, the rest given back.
        EXPECT_EQ(pool.chunkCount(), std::size(sizes)) << "cycle " << cycle;
    }
    EXPECT_GT(afterFirstLoad, 2 * std::size(sizes));
}

// Threads taking and freeing blocks of the same sizes, half of them freeing
// blocks another thread took, as a document read on a worker thread and
// closed on the main one does.
TEST(SmallBlockPool, ThreadsShareThePool)
{
    // With chunks prepared ahead by the pool's thread and without.
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "prepared ahead" : "not prepared ahead");
        SmallBlockPool pool;
        if (ahead)
            pool.prepareAhead();
        constexpr int kThreads = 4;
        constexpr int kBlocks = 20000;
        std::vector<std::vector<Block>> handed(kThreads);
        std::vector<int> damaged(kThreads, 0);
        auto work = [&](int t) {
            std::mt19937 random(t);
            std::vector<Block> mine;
            for (int i = 0; i < kBlocks; ++i) {
                mine.push_back(take(pool, 16 + random() % 300));
                if (random() % 3 == 0) {
                    const std::size_t at = random() % mine.size();
                    damaged[t] += !intact(mine[at]);
                    pool.deallocate(mine[at].memory, mine[at].size);
                    mine[at] = mine.back();
                    mine.pop_back();
                }
            }
            handed[t] = std::move(mine);
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(work, t);
        for (std::thread &thread : threads)
            thread.join();
        threads.clear();
        // Each thread frees what its neighbour took.
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (const Block &b : handed[(t + 1) % kThreads]) {
                    damaged[t] += !intact(b);
                    pool.deallocate(b.memory, b.size);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(damaged[t], 0) << "thread " << t;
        // All freed: one spare chunk at most for each class of 16 to 315 bytes
        // (sixteen up to 256, then 320).
        EXPECT_LE(pool.chunkCount(), 17u);
    }
}

// The model's pool hands out and takes back blocks in every build (in
// sanitizer builds through the global operator new).
TEST(SmallBlockPool, ModelPoolTakesAndGivesBack)
{
    std::vector<Block> blocks;
    for (std::size_t size : {8u, 120u, 700u, 5000u}) {
        blocks.push_back({static_cast<unsigned char *>(SmallBlockPool::take(size)), size});
        fill(blocks.back());
    }
    for (const Block &b : blocks) {
        EXPECT_TRUE(intact(b));
        SmallBlockPool::giveBack(b.memory, b.size);
    }
}

// A class that keeps taking chunks finds its next one prepared by the pool's own
// thread, and takes it: every block handed out keeps its contents, none twice, the
// prepared chunk counts once taken, a class emptying a chunk lets go of the one
// prepared for it, and a pool ends cleanly while one is being prepared.
TEST(SmallBlockPool, ChunksPreparedAheadAreTakenWhole)
{
    constexpr std::size_t kSize = 512;
    std::set<unsigned char *> seen;
    std::vector<Block> blocks;
    {
        SmallBlockPool pool;
        pool.prepareAhead();
        auto takeUntil = [&](std::size_t chunks) {
            while (pool.chunkCount() < chunks) {
                blocks.push_back(take(pool, kSize));
                ASSERT_TRUE(seen.insert(blocks.back().memory).second);
            }
        };
        auto waitForPrepared = [&pool] {
            // The thread is asked at once; a loaded machine may take a while to run it.
            for (int i = 0; i < 5000 && pool.preparedCount() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        auto giveAllBack = [&] {
            for (const Block &b : blocks) {
                ASSERT_TRUE(intact(b));
                pool.deallocate(b.memory, b.size);
            }
            blocks.clear();
            seen.clear();
        };
        takeUntil(SmallBlockPool::kChunksBeforeAhead);
        waitForPrepared();
        ASSERT_EQ(pool.preparedCount(), 1u);
        giveAllBack();
        EXPECT_EQ(pool.chunkCount(), 1u);
        EXPECT_EQ(pool.preparedCount(), 0u);

        takeUntil(SmallBlockPool::kChunksBeforeAhead);
        waitForPrepared();
        ASSERT_EQ(pool.preparedCount(), 1u);
        // The next chunk is the prepared one, and the one after is asked for.
        takeUntil(SmallBlockPool::kChunksBeforeAhead + 1);
        takeUntil(SmallBlockPool::kChunksBeforeAhead + 3);
        giveAllBack();
        EXPECT_EQ(pool.chunkCount(), 1u);
        takeUntil(SmallBlockPool::kChunksBeforeAhead + 2);
    }
    // A pool that never asks for one starts no thread and prepares nothing.
    SmallBlockPool plain;
    for (int i = 0; i < 4 * int(SmallBlockPool::kChunkSize / kSize); ++i)
        take(plain, kSize);
    EXPECT_EQ(plain.preparedCount(), 0u);
}

namespace {

// The process's resident anonymous memory, in kilobytes.
long residentAnonKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    }
    return -1;
}

} // namespace

// Chunks reserved ahead are resident at once, taken by the classes wanting new
// chunks before any is mapped (each only once, blocks keeping their contents, a
// class's first chunk too), and given back to the system with the pool, taken
// or not.
TEST(SmallBlockPool, ReservedChunksAreTakenFirstAndGivenBack)
{
    constexpr std::size_t kChunks = 6;
    constexpr long kChunkKb = SmallBlockPool::kChunkSize / 1024;
    const long before = residentAnonKb();
    ASSERT_GT(before, 0);
    long held = 0;
    std::size_t kept = 0;
    {
        SmallBlockPool pool;
        pool.prepareAhead();
        pool.reserve(kChunks * SmallBlockPool::kChunkSize - 100);
        EXPECT_EQ(pool.reservedCount(), kChunks);
        EXPECT_GE(residentAnonKb() - before, long(kChunks) * kChunkKb * 9 / 10);

        // Two classes take four chunks: all of them reserved ones.
        std::set<unsigned char *> seen;
        std::vector<Block> blocks;
        for (std::size_t size : {64u, 1024u}) {
            const std::size_t perChunk = SmallBlockPool::kChunkSize / size;
            for (std::size_t i = 0; i < perChunk + 10; ++i) {
                blocks.push_back(take(pool, size));
                ASSERT_TRUE(seen.insert(blocks.back().memory).second);
            }
        }
        EXPECT_EQ(pool.chunkCount(), 4u);
        EXPECT_EQ(pool.reservedCount(), kChunks - 4);
        // Nothing prepared ahead while reserved chunks last.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(pool.preparedCount(), 0u);
        for (const Block &b : blocks) {
            ASSERT_TRUE(intact(b));
            pool.deallocate(b.memory, b.size);
        }
        blocks.clear();
        // A spare kept for each class, and the two never taken.
        kept = pool.chunkCount() + pool.reservedCount();
        EXPECT_EQ(kept, 4u);
        held = residentAnonKb();
    }
    // Measured across the pool's end alone: the test's own heap stays as it was.
    EXPECT_GE(held - residentAnonKb(), long(kept) * kChunkKb * 9 / 10);
}

namespace {

// The kilobytes of the mapping holding address that are backed by huge pages, from
// the process's map (the mapping may span more than the chunk).
long hugeKbAround(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        const std::size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.find(' ') > dash &&
            std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const std::uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
            const std::uintptr_t to = std::stoull(line.substr(dash + 1), nullptr, 16);
            inside = from <= at && at < to;
        } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
            return std::stol(line.substr(14));
        }
    }
    return -1;
}

// Whether this kernel turns touched small pages into a huge page on request: a
// chunk-sized range of the test's own, aligned as the pool's chunks are.
bool kernelCollapses()
{
    const std::size_t size = SmallBlockPool::kChunkSize;
    void *mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    auto *aligned = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(mapped) + size - 1) & ~(size - 1));
    aligned[0] = 1;
    bool done = false;
    for (int i = 0; i < 8 && !done; ++i)
        done = madvise(aligned, size, 25 /* MADV_COLLAPSE */) == 0;
    munmap(mapped, 2 * size);
    return done;
}

} // namespace

// A class's first chunk starts on small pages; used past kCollapseAfter while the
// class keeps taking blocks (from two threads), the pool's thread turns it into one
// huge page when the kernel can. Every block keeps what was written into it,
// before, while and after; a pool that prepares nothing ahead, or is not asked to,
// leaves it alone.
TEST(SmallBlockPool, FirstChunkUsedFarBecomesOneHugePage)
{
    constexpr std::size_t kSize = 96;
    constexpr std::size_t kPerChunk = SmallBlockPool::kChunkSize / kSize;
    const struct {
        bool ahead, asked;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ahead ? "prepared ahead" : "not prepared ahead") + (c.asked ? ", asked" : ", not asked"));
        const bool ahead = c.ahead && c.asked;
        SmallBlockPool pool;
        if (c.ahead)
            pool.prepareAhead();
        pool.setCollapsesFirstChunks(c.asked);
        std::vector<Block> blocks;
        // Just short of the mark: a small chunk, nothing asked.
        while ((blocks.size() + 1) * kSize < SmallBlockPool::kCollapseAfter - kSize)
            blocks.push_back(take(pool, kSize));
        EXPECT_EQ(hugeKbAround(blocks.front().memory), 0);
        // Past it, two threads go on filling the chunk while it may be collapsing.
        std::vector<Block> other;
        std::thread filler([&] {
            for (std::size_t i = 0; i < kPerChunk / 4; ++i)
                other.push_back(take(pool, kSize));
        });
        for (std::size_t i = 0; i < kPerChunk / 4; ++i)
            blocks.push_back(take(pool, kSize));
        filler.join();
        blocks.insert(blocks.end(), other.begin(), other.end());
        for (int i = 0; ahead && i < 5000 && pool.collapsedCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const Block &b : blocks)
            ASSERT_TRUE(intact(b));
        EXPECT_EQ(pool.chunkCount(), 1u);
        if (!ahead) {
            // Time enough for a collapse asked for wrongly to have happened.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(pool.collapsedCount(), 0u);
            EXPECT_EQ(hugeKbAround(blocks.front().memory), 0);
        } else if (kernelCollapses()) {
            EXPECT_EQ(pool.collapsedCount(), 1u);
            EXPECT_GE(hugeKbAround(blocks.front().memory), long(SmallBlockPool::kChunkSize / 1024));
        } else {
            // Huge pages switched off, or none to be had: the blocks as they were.
            std::printf("note: this kernel makes no huge page on request\n");
        }
        for (const Block &b : blocks)
            pool.deallocate(b.memory, b.size);
    }
}

// Threads counting by turns under the lock lose no count.
TEST(BriefLock, LetsOneThreadInAtATime)
{
    BriefLock lock;
    long counted = 0;
    constexpr int kThreads = 4, kTurns = 50000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kTurns; ++i) {
                std::lock_guard<BriefLock> hold(lock);
                const long seen = counted;
                counted = seen + 1;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(counted, long(kThreads) * kTurns);
    // Held, it keeps another thread out.
    ASSERT_TRUE(lock.try_lock());
    bool otherGotIn = true;
    std::thread([&] { otherGotIn = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIn);
    lock.unlock();
}

#ifndef DRAVO_PLAIN_NEW
// Two drawings read at once, one for a canvas and one ending first: the switch
// stays on while any read holds it and is off once the last lets go.
TEST(SmallBlockPool, ModelCollapsesWhileAnyReadHoldsIt)
{
    ASSERT_FALSE(SmallBlockPool::modelCollapsesFirstChunks());
    SmallBlockPool::holdModelFirstChunksCollapsing(true);
    SmallBlockPool::holdModelFirstChunksCollapsing(true);
    SmallBlockPool::holdModelFirstChunksCollapsing(false);
    EXPECT_TRUE(SmallBlockPool::modelCollapsesFirstChunks());
    SmallBlockPool::holdModelFirstChunksCollapsing(false);
    EXPECT_FALSE(SmallBlockPool::modelCollapsesFirstChunks());
}
#endif
