/*
 * Runs asynchronous imports against a fake host window and checks the notifications, the state and
 * the result they leave. Host records the w value of the notifications it gets, Configure passes
 * the control its settings, and AsyncStart then sets the import going. Tests wait for the end
 * message before they judge the outcome, because the worker reports from its own thread. The cases
 * cover a worker that cannot start, a file that cannot be opened, and cancels from the caller,
 * from inside a callback and during polling.
 */
#include "filter/reader/ImportControl.h"

#include "filter/platform/FltHostWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits on the worker end at a deadline instead of hanging the run.
constexpr std::chrono::seconds kDeadline{300};

// A flag that one thread raises and another waits for, with a deadline.
struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex and never lowered again, so a Raise that comes before Wait is not lost, and
    // one Signal serves one event.
    bool raised = false;
    void Raise()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            raised = true;
        }
        cv.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns the flag itself, so false means that the deadline passed without a Raise.
        return cv.wait_for(lock, kDeadline, [&] { return raised; });
    }
};

struct Host {
    FltHostWindow window{};
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<uint64_t> messages;
    ImportControl* control = nullptr;
    bool cancelOnProgress = false;
    // Starts at a value other than 0, so a cancel that never ran cannot pass for one that
    // succeeded.
    uint32_t cancelResult = 0xFFFFFFFF;

    Host()
    {
        window.structSize = sizeof window;
        window.context = this;
        // The lambda captures nothing and finds its Host through the context pointer set above.
        window.notify = [](void* ctx, uint32_t, uint64_t w, int64_t) -> intptr_t {
            auto* self = static_cast<Host*>(ctx);
            bool cancel = false;
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->messages.push_back(w);
                // The strict bounds leave out the base value and the end message. Clearing the
                // flag makes the cancel happen once, so a later import with the same Host runs
                // through.
                if (self->cancelOnProgress && w > FLT_NOTIFY_PROGRESS_BASE && w < FLT_NOTIFY_FINISHED) {
                    self->cancelOnProgress = false;
                    cancel = true;
                }
                self->cv.notify_all();
            }
            // Called after the lock is released: a notification sent from within AsyncCancel would
            // otherwise lock the same non-recursive mutex twice.
            if (cancel) self->cancelResult = self->control->AsyncCancel();
            return 0;
        };
    }
    std::vector<uint64_t> Messages()
    {
        // Hands out a copy made under the lock, so a test can look through it while the worker
        // still appends.
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    bool WaitFinished()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, kDeadline, [&] {
            // Searches the whole history, so an end message that came before the call counts too.
            // A test that starts another import must clear messages first, or this returns at once
            // on the old one.
            return std::find(messages.begin(), messages.end(), FLT_NOTIFY_FINISHED) != messages.end();
        });
    }
};

std::string Configure(ImportControl& c, Host& h, const std::string& path)
{
    // The path goes into the attribute unescaped, so it must not hold a quote, an ampersand or an
    // angle bracket.
    std::string xml = "<?xml version=\"1.0\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"" + path +
                      "\" />\r\n\t<Precision value=\"1016\" />\r\n\t<showDialog value=\"0\" />\r\n</drawfilter>\r\n";
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. The path is
    // returned so that the caller can delete the file later.
    EXPECT_EQ(0u, c.Configure(&h.window, 7, reinterpret_cast<const uint8_t*>(xml.data()),
                              static_cast<uint32_t>(xml.size()), nullptr, 0));
    return path;
}

std::string BigFile(const char* name)
{
    // The process id keeps test processes that run side by side from sharing a file.
    std::string path = std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + "_" + name;
    std::ofstream f(path);
    for (int i = 0; i < 200000; ++i) f << "PU" << i % 1000 << ",0;PD" << i % 1000 + 10 << ",10;\n";
    return path;
}

} // namespace

TEST(ImportControl, WorkerThatCannotStartLeavesFailed)
{
    Host h; // outlives the control, which joins the worker that calls it
    ImportControl c;
    h.control = &c;
    Configure(c, h, "/nonexistent.plt");
    c.FailNextThreadStart();
    // The start itself still reports 0; the failure shows only in the state, the messages and the
    // result.
    EXPECT_EQ(0u, c.AsyncStart(nullptr));
    EXPECT_EQ(ImportControl::Failed, c.State());
    // Read without waiting: both messages must be there by the time AsyncStart returns.
    std::vector<uint64_t> m = h.Messages();
    ASSERT_EQ(2u, m.size());
    EXPECT_EQ(FLT_NOTIFY_STARTED, m[0]);
    EXPECT_EQ(FLT_NOTIFY_FINISHED, m[1]);
    void* r = nullptr;
    EXPECT_EQ(FilterConfig::kFailure, c.GetResult(&r));
    // The first GetResult used up the failure, so the second finds nothing.
    EXPECT_EQ(FilterConfig::kNothing, c.GetResult(&r));
}

TEST(ImportControl, CancelAfterFailedOpenReturns)
{
    Host h; // outlives the control, which joins the worker that calls it
    ImportControl c;
    h.control = &c;
    Configure(c, h, "/nonexistent.plt");
    EXPECT_EQ(0u, c.AsyncStart(nullptr));
    // Whether the worker has ended or not, the cancel comes back.
    EXPECT_EQ(0u, c.AsyncCancel() & 0x3FFFFFFF);
    ASSERT_TRUE(h.WaitFinished());
    EXPECT_EQ(ImportControl::Idle, c.State());
}

TEST(ImportControl, CancelDoesNotWaitForAMessageBoxThatNeedsTheCaller)
{
    Host h; // outlives the control, which joins the worker that calls it
    ImportControl c;
    h.control = &c;
    // A lambda without captures cannot reach the test's locals, so static pointers lead it to the
    // two signals.
    static Signal* boxShown;
    static Signal* released;
    Signal shown, release;
    boxShown = &shown;
    released = &release;
    h.window.messageBox = [](void*, const uint16_t*, const uint16_t*, uint32_t) -> int32_t {
        boxShown->Raise();
        released->Wait();
        return FLT_IDOK;
    };
    std::string lang = "<?xml version=\"1.0\"?>\r\n<text id=\"7\" name=\"Error\"/>\r\n<text id=\"9\" name=\"No file\"/>\r\n";
    std::string xml = "<?xml version=\"1.0\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"/nonexistent.plt\" />\r\n"
                      "\t<showDialog value=\"0\" />\r\n</drawfilter>\r\n";
    // Calls the control directly because the helper above passes no language text.
    ASSERT_EQ(0u, c.Configure(&h.window, 0, reinterpret_cast<const uint8_t*>(xml.data()),
                              static_cast<uint32_t>(xml.size()), reinterpret_cast<const uint8_t*>(lang.data()),
                              static_cast<uint32_t>(lang.size())));
    ASSERT_EQ(0u, c.AsyncStart(nullptr));
    // Makes sure the worker is inside the box callback when the cancel arrives.
    ASSERT_TRUE(shown.Wait());
    // The box stays up until this thread is free again: the cancel must return first.
    EXPECT_EQ(0u, c.AsyncCancel());
    // Must come before WaitFinished, as the worker cannot send its end message while the box holds
    // it.
    release.Raise();
    ASSERT_TRUE(h.WaitFinished());
    EXPECT_EQ(ImportControl::Idle, c.State());
}

TEST(ImportControl, CancelFromTheNotificationDoesNotDeadlock)
{
    Host h; // outlives the control, which joins the worker that calls it
    ImportControl c;
    h.control = &c;
    std::string path = Configure(c, h, BigFile("control_notify.plt"));
    // Set before the start, while no worker can read the flag yet. A cancel that waited for the
    // worker to end would here be waiting for its own thread.
    h.cancelOnProgress = true;
    EXPECT_EQ(0u, c.AsyncStart(nullptr));
    ASSERT_TRUE(h.WaitFinished());
    EXPECT_EQ(0u, h.cancelResult);
    void* r = nullptr;
    EXPECT_EQ(FilterConfig::kNothing, c.GetResult(&r));
    // A late cancel request does not reach the next import.
    { std::lock_guard<std::mutex> lock(h.mutex); h.messages.clear(); }
    EXPECT_EQ(0u, c.AsyncStart(nullptr));
    ASSERT_TRUE(h.WaitFinished());
    // The state is set before the end message goes out.
    EXPECT_EQ(0u, c.GetResult(&r));
    EXPECT_NE(nullptr, r);
    std::remove(path.c_str());
}

TEST(ImportControl, ConcurrentCancelAndStatePolling)
{
    Host h; // outlives the control, which joins the worker that calls it
    ImportControl c;
    h.control = &c;
    std::string path = Configure(c, h, BigFile("control_poll.plt"));
    for (int round = 0; round < 5; ++round) {
        { std::lock_guard<std::mutex> lock(h.mutex); h.messages.clear(); }
        ASSERT_EQ(0u, c.AsyncStart(nullptr));
        std::atomic<bool> stop{false};
        std::thread poller([&] {
            while (!stop) {
                (void)c.State();
                (void)c.Progress();
                uint32_t size = 0;
                c.Describe(nullptr, &size);
            }
        });
        // Sleeps 0, 3, 6, 9 and 12 ms, so the cancel meets the import at different stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        c.AsyncCancel();
        stop = true;
        // Joined before the next ASSERT, which may leave the function: destroying a thread that is
        // still joinable ends the process.
        poller.join();
        ASSERT_TRUE(h.WaitFinished());
        // Either the cancel or the end of the import may win, so the test only asks that the
        // import is no longer running.
        EXPECT_NE(ImportControl::Running, c.State());
    }
    std::remove(path.c_str());
}
