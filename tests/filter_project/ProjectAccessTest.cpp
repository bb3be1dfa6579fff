/*
 * Checks that an import control refuses to load, measure or write a project while its import runs,
 * and serves them again once it has ended. The host window's message callback holds the import at
 * a known point: it raises one signal, then waits for another that the test raises after its
 * checks. Both signals live on the test's stack and are reached through two global pointers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filter/platform/FltHostWindow.h"
#include "filter/reader/ImportControl.h"
#include "ProjectTestSupport.h"

using namespace projecttest;

namespace {
// A flag that one thread raises and another waits for, with a deadline.
struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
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
        // The predicate covers a flag raised before the wait began and wakeups without cause.
        // After 60 seconds the result is false, so a stuck import cannot hang the test forever.
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return raised; });
    }
};
Signal* g_shown;
Signal* g_release;
} // namespace

TEST(ProjectAccess, BusyWhileAnImportFillsTheDrawing)
{
    Signal shown, release;
    // The callbacks capture nothing, so the pointers must be set before the import starts.
    g_shown = &shown;
    g_release = &release;
    FltHostWindow window{};
    window.structSize = sizeof window;
    window.notify = [](void*, uint32_t, uint64_t, int64_t) -> intptr_t { return 0; };
    // The import of a missing file shows its message and waits there, still running.
    window.messageBox = [](void*, const uint16_t*, const uint16_t*, uint32_t) -> int32_t {
        g_shown->Raise();
        g_release->Wait();
        return FLT_IDOK;
    };
    ImportControl c;
    const std::string xml = "<?xml version=\"1.0\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"/nonexistent.plt\" />\r\n"
                            "\t<showDialog value=\"0\" />\r\n</drawfilter>\r\n";
    const std::string lang = "<?xml version=\"1.0\"?>\r\n<text id=\"7\" name=\"Error\"/>\r\n<text id=\"9\" name=\"No file\"/>\r\n";
    ASSERT_EQ(0u, c.Configure(&window, 0, reinterpret_cast<const uint8_t*>(xml.data()), uint32_t(xml.size()),
                              reinterpret_cast<const uint8_t*>(lang.data()), uint32_t(lang.size())));

    Bytes file = ReadFixture("every_element.xml");
    EXPECT_EQ(c.LoadProject(file.data(), uint32_t(file.size())).result, ProjectLoadStatus::Loaded);
    const uint32_t size = c.SaveProject();
    EXPECT_GT(size, 23u);

    ASSERT_EQ(0u, c.AsyncStart(nullptr));
    ASSERT_TRUE(shown.Wait());
    file = ReadFixture("every_element.xml");
    EXPECT_EQ(c.LoadProject(file.data(), uint32_t(file.size())).result, ProjectLoadStatus::Busy);
    EXPECT_EQ(c.SaveProject(), 0u);
    // The buffer has the full size measured while idle, so the 0 from the fill comes from the
    // running import and not from a short buffer.
    std::vector<uint8_t> out(size);
    EXPECT_EQ(c.FillProjectBuffer(out.data(), size), 0u);
    release.Raise();
    // Polls for at most 1200 times 100 ms, two minutes, for the import to leave the running state.
    for (int i = 0; i < 1200 && c.State() == ImportControl::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The same size as before shows that the refused load added nothing; a load that went through
    // would have added its layers again.
    EXPECT_EQ(c.SaveProject(), size);
    EXPECT_EQ(c.FillProjectBuffer(out.data(), size), size);
}
