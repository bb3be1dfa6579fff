// The worker that runs the overlap check: its jobs run in order on its own
// thread, their replies in order on the thread that made it, from the event
// loop; going away it lets the job under way end and drops the replies.
#include "edit/BackgroundWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct WorkerLog
{
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
};

} // namespace

TEST(BackgroundWorker, JobsRunInOrderOnItsThreadAndRepliesOnTheCallers)
{
    BackgroundWorker worker;
    auto log = std::make_shared<WorkerLog>();
    std::vector<int> replied;
    std::vector<std::thread::id> replyThreads;
    for (int i = 0; i < 50; ++i) {
        worker.post([log, i, &replied, &replyThreads]() -> BackgroundWorker::Reply {
            {
                std::lock_guard<std::mutex> locked(log->lock);
                log->ran.push_back(i);
                log->threads.push_back(std::this_thread::get_id());
            }
            // Every third job has nothing to say.
            if (i % 3 == 2)
                return {};
            return [i, &replied, &replyThreads]() {
                replied.push_back(i);
                replyThreads.push_back(std::this_thread::get_id());
            };
        });
    }
    EXPECT_TRUE(replied.empty()) << "replies wait for the event loop";
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i)
        if (i % 3 != 2)
            expected.push_back(i);
    QDeadlineTimer deadline(20000);
    while (replied.size() < expected.size() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(replied, expected);
    for (std::thread::id id : replyThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    std::lock_guard<std::mutex> locked(log->lock);
    ASSERT_EQ(log->ran.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(log->ran[size_t(i)], i);
        EXPECT_NE(log->threads[size_t(i)], std::this_thread::get_id());
        EXPECT_EQ(log->threads[size_t(i)], log->threads[0]) << "one thread, one job at a time";
    }
}

TEST(BackgroundWorker, GoingAwayEndsTheJobUnderWayRunsTheRestAndDropsReplies)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<int> finished{0};
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    std::weak_ptr<int> keptWatch;
    int replies = 0;
    {
        BackgroundWorker worker;
        // A long job that looks at its own flag, as the check does.
        worker.post([&]() -> BackgroundWorker::Reply {
            started = true;
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++finished;
            return [&replies]() { ++replies; };
        });
        // A job that frees what it was given, and one whose reply holds a value.
        worker.post([held = std::move(held), &finished]() mutable -> BackgroundWorker::Reply {
            held.reset();
            ++finished;
            return {};
        });
        auto kept = std::make_shared<int>(8);
        keptWatch = kept;
        worker.post([kept = std::move(kept), &finished, &replies]() mutable -> BackgroundWorker::Reply {
            ++finished;
            return [kept = std::move(kept), &replies]() { ++replies; };
        });
        while (!started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        // The worker goes before the event loop ran: its destructor joins.
    }
    EXPECT_EQ(finished.load(), 3);
    EXPECT_TRUE(watch.expired()) << "the job's value was freed";
    EXPECT_TRUE(keptWatch.expired()) << "the dropped reply's value was freed";
    QCoreApplication::processEvents();
    EXPECT_EQ(replies, 0) << "no reply runs for a worker that is gone";
}
