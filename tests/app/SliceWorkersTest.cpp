// The threads that paint shapes ahead of the canvas's squares.
#include "app/SliceWorkers.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

// Each run calls every slice once, the caller's thread taking the first, and returns
// after all: what a slice wrote is there, and what the caller wrote before is seen.
TEST(SliceWorkers, EachRunCallsEverySliceOnceAndWaitsForAll)
{
    SliceWorkers workers(4);
    ASSERT_EQ(workers.sliceCount(), 4);
    std::vector<int> given(4000);
    std::vector<long> sums(4);
    std::vector<std::thread::id> threads(4);
    for (int run = 0; run < 200; ++run) {
        for (int i = 0; i < int(given.size()); ++i)
            given[size_t(i)] = i * run;
        workers.run([&](int slice) {
            threads[size_t(slice)] = std::this_thread::get_id();
            long sum = 0;
            for (size_t i = size_t(slice); i < given.size(); i += 4)
                sum += given[i];
            sums[size_t(slice)] = sum;
        });
        long total = 0;
        for (long sum : sums)
            total += sum;
        ASSERT_EQ(total, long(run) * 3999 * 4000 / 2) << run;
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 4u);
    }
}

TEST(SliceWorkers, OneSliceRunsOnTheCallersThread)
{
    SliceWorkers workers(0);
    EXPECT_EQ(workers.sliceCount(), 1);
    std::thread::id ran;
    workers.run([&](int) { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
}

// A slice that throws, on a worker or on the caller's thread, ends the run with the
// exception on the caller's thread after the other slices are done; the next run works.
TEST(SliceWorkers, ExceptionOfASliceReachesTheCallerAfterTheOthers)
{
    SliceWorkers workers(3);
    for (int thrower : {0, 2}) {
        std::vector<int> done(3);
        EXPECT_THROW(workers.run([&](int slice) {
            if (slice == thrower)
                throw std::runtime_error("out of memory");
            done[size_t(slice)] = 1;
        }),
                     std::runtime_error);
        EXPECT_EQ(done[0] + done[1] + done[2], 2);
        std::vector<int> again(3);
        workers.run([&](int slice) { again[size_t(slice)] = 1; });
        EXPECT_EQ(again, std::vector<int>(3, 1));
    }
}
