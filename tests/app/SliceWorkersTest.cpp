// The threads that paint shapes ahead of the canvas's squares.
#include "svg/context/SliceWorkers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

// Each run calls every slice once, the caller's thread taking the first and any
// nobody else has started, and returns after all: what a slice wrote is there, and
// what the caller wrote before is seen.
TEST(SliceWorkers, EachRunCallsEverySliceOnceAndWaitsForAll)
{
    SliceWorkers workers(4);
    ASSERT_EQ(workers.sliceCount(), 4);
    std::vector<int> given(4000);
    std::vector<long> sums(4);
    std::vector<std::thread::id> threads(4);
    std::vector<std::atomic<int>> calls(4);
    std::set<std::thread::id> helpers;
    for (int run = 0; run < 200; ++run) {
        for (int i = 0; i < int(given.size()); ++i)
            given[size_t(i)] = i * run;
        for (std::atomic<int> &c : calls)
            c = 0;
        workers.run([&](int slice) {
            ++calls[size_t(slice)];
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
        for (const std::atomic<int> &c : calls)
            ASSERT_EQ(c.load(), 1) << run;
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        helpers.insert(threads.begin(), threads.end());
    }
    // The caller and at most the three threads kept for the run.
    EXPECT_LE(helpers.size(), 4u);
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

namespace {

// Holds a thread in a signal handler, as if the kernel did not schedule it.
std::atomic<bool> releaseHeld{false};
std::atomic<int> held{0};

extern "C" void holdThisThread(int)
{
    const int saved = errno;
    held.fetch_add(1);
    while (!releaseHeld.load()) {
        timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    held.fetch_sub(1);
    errno = saved;
}

std::set<pid_t> threadIds()
{
    std::set<pid_t> ids;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &name : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(pid_t(name.toInt()));
    return ids;
}

// Whether the thread sleeps: a worker asleep waits for work and holds no lock.
bool sleeping(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end > 0 && line.mid(end + 2, 1) == "S";
}

} // namespace

// A run whose workers cannot run (held, as by a busy machine) ends all the same:
// the caller takes every slice itself instead of waiting for them.
TEST(SliceWorkers, TheCallerTakesTheSlicesOfWorkersThatDoNotRun)
{
    const std::set<pid_t> before = threadIds();
    SliceWorkers workers(4);
    workers.run([](int) {});
    std::vector<pid_t> started;
    for (pid_t tid : threadIds())
        if (!before.count(tid))
            started.push_back(tid);
    ASSERT_EQ(started.size(), 3u);
    for (int wait = 0; wait < 10000 && !std::all_of(started.begin(), started.end(), sleeping); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    struct sigaction hold = {}, old = {};
    hold.sa_handler = holdThisThread;
    sigemptyset(&hold.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &hold, &old), 0);
    releaseHeld = false;
    for (pid_t tid : started)
        ASSERT_EQ(syscall(SYS_tgkill, getpid(), tid, SIGUSR2), 0);
    while (held.load() < int(started.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Were the caller to wait for the held workers, they are let go after a while
    // and the slices show where they ran.
    std::thread watchdog([] {
        for (int i = 0; i < 10000 && !releaseHeld.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        releaseHeld = true;
    });
    std::vector<std::thread::id> ranOn(4);
    workers.run([&](int slice) { ranOn[size_t(slice)] = std::this_thread::get_id(); });
    const bool heldThroughout = !releaseHeld.load();
    releaseHeld = true;
    watchdog.join();
    while (held.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sigaction(SIGUSR2, &old, nullptr);

    EXPECT_TRUE(heldThroughout);
    for (const std::thread::id &id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
    // Let go, the workers take slices again.
    std::vector<int> again(4);
    workers.run([&](int slice) { again[size_t(slice)] = 1; });
    EXPECT_EQ(again, std::vector<int>(4, 1));
}

// A job that runs another on the same workers, from the caller's slice and from the
// workers' slices alike, gets every inner slice done and returns: before, the inner
// run waited for the outer one's lock and never came back.
TEST(SliceWorkers, ARunInsideARunCallsEverySliceAndReturns)
{
    SliceWorkers workers(4);
    std::vector<std::atomic<int>> inner(16);
    workers.run([&](int outer) {
        workers.run([&](int slice) { ++inner[size_t(outer * 4 + slice)]; });
    });
    for (const std::atomic<int> &calls : inner)
        EXPECT_EQ(calls.load(), 1);
    // The workers are still there for the next run.
    std::atomic<int> after{0};
    workers.run([&](int) { ++after; });
    EXPECT_EQ(after.load(), 4);
}
