/*
 * Checks that SharedArena hands out aligned memory that no other allocation touches, from one
 * thread and from several at once. Both tests fill each piece with a value of its own as soon as
 * they get it and read it back only after all allocations are done, so an overlap shows as a
 * changed value.
 */
#include "nesting/SharedArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

TEST(SharedArenaTest, PiecesAreAlignedAndApartAcrossBlocksAndBeyondABlock)
{
    nesting::SharedArena arena;
    struct Piece
    {
        unsigned char *at;
        std::size_t size;
    };
    std::vector<Piece> pieces;
    // Odd sizes and alignments, enough to fill several blocks, and one piece
    // larger than a block.
    const std::size_t sizes[] = {1, 24, 100, 4096, 70000, 3 << 20};
    const std::size_t alignments[] = {1, 8, 16, 64, 4096};
    for (int round = 0; round < 12; ++round)
        for (std::size_t size : sizes)
            for (std::size_t alignment : alignments) {
                auto *p = static_cast<unsigned char *>(arena.allocate(size, alignment));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << size << " aligned " << alignment;
                // The size of pieces before the push is this piece's index, and its low byte is
                // the fill. Indices 256 apart share a fill, while consecutive pieces always
                // differ.
                std::memset(p, int(pieces.size() & 0xff), size);
                pieces.push_back({p, size});
            }
    const std::size_t huge = std::size_t(20) << 20;
    auto *big = static_cast<unsigned char *>(arena.allocate(huge, 16));
    std::memset(big, 0xab, huge);
    // Nothing written later overwrote an earlier piece.
    for (std::size_t k = 0; k < pieces.size(); ++k)
        for (std::size_t i = 0; i < pieces[k].size; i += 997)
            ASSERT_EQ(pieces[k].at[i], (unsigned char)(k & 0xff)) << "piece " << k;
}

TEST(SharedArenaTest, ThreadsAllocatingAtOnceGetTheirOwnMemory)
{
    nesting::SharedArena arena;
    constexpr int kThreads = 4, kEach = 20000;
    // Sized before the threads start, and each thread appends only to its own entry, so no lock is
    // needed.
    std::vector<std::vector<std::uint64_t *>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto *p = static_cast<std::uint64_t *>(arena.allocate(3 * sizeof(std::uint64_t), alignof(std::uint64_t)));
                // Thread number above, counter below: thread 2 at i = 5 writes 8589934597, a value
                // no other allocation gets.
                p[0] = p[1] = p[2] = std::uint64_t(t) << 32 | std::uint64_t(i);
                got[t].push_back(p);
            }
        });
    // Joining first makes all writes visible to the checks below.
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(got[t][i][k], std::uint64_t(t) << 32 | std::uint64_t(i));
}
