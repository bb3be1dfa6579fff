/*
 * Hands out slice numbers from one counter, guarded by m_lock, to the calling thread and to
 * workers that sleep between runs. run() publishes the job, resets the counter, wakes the workers
 * and takes slices itself until none is left, then waits for those still being worked on. A
 * worker's exception travels back through m_thrown, and a thread-local marker reveals a nested run
 * on the same workers.
 */
#include "SliceWorkers.h"

#include <sched.h>

#include <algorithm>

namespace {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    // May be 0 when the count is unknown; shared() raises that to 1.
    return int(std::thread::hardware_concurrency());
}

// The workers whose job this thread runs now, if any.
thread_local const SliceWorkers *tl_runningFor = nullptr;

struct RunningFor {
    explicit RunningFor(const SliceWorkers *workers) : before(tl_runningFor) { tl_runningFor = workers; }
    ~RunningFor() { tl_runningFor = before; }
    const SliceWorkers *before;
};

} // namespace

SliceWorkers &SliceWorkers::shared()
{
    static SliceWorkers workers(std::clamp(usableCores(), 1, kMostSlices));
    return workers;
}

SliceWorkers::SliceWorkers(int slices) : m_slices(std::max(1, slices)), m_nextSlice(m_slices) {}

SliceWorkers::~SliceWorkers()
{
    {
        // Set under the lock so that a worker about to sleep cannot miss the wake-up.
        std::lock_guard<std::mutex> locked(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void SliceWorkers::run(const std::function<void(int)> &job)
{
    // A job that runs another on the same workers gets its slices on this thread:
    // waiting for the workers, one of which is this thread, would never end.
    if (m_slices == 1 || tl_runningFor == this) {
        std::exception_ptr thrown;
        for (int slice = 0; slice < m_slices; ++slice) {
            try {
                job(slice);
            } catch (...) {
                if (!thrown)
                    thrown = std::current_exception();
            }
        }
        if (thrown)
            std::rethrow_exception(thrown);
        return;
    }
    std::lock_guard<std::mutex> oneRun(m_runLock);
    const RunningFor running(this);
    int slice = 0;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        if (m_threads.empty()) {
            for (int i = 1; i < m_slices; ++i)
                m_threads.emplace_back(&SliceWorkers::serve, this);
        }
        m_job = &job;
        m_nextSlice = 1;
        m_running = 0;
    }
    m_wake.notify_all();
    std::exception_ptr thrown;
    for (;;) {
        try {
            job(slice);
        } catch (...) {
            if (!thrown)
                thrown = std::current_exception();
        }
        std::lock_guard<std::mutex> locked(m_lock);
        if (m_nextSlice == m_slices)
            break;
        slice = m_nextSlice++;
    }
    std::unique_lock<std::mutex> locked(m_lock);
    // m_job points at the caller's function object, so run() must not return while a worker still
    // uses it. A worker that wakes late finds no slice left and sleeps on.
    m_finished.wait(locked, [this] { return m_running == 0; });
    m_job = nullptr;
    // The caller's own exception wins over a worker's; m_thrown is cleared either way, so it
    // cannot surface in the next run.
    if (!thrown)
        thrown = m_thrown;
    m_thrown = nullptr;
    locked.unlock();
    if (thrown)
        std::rethrow_exception(thrown);
}

void SliceWorkers::serve()
{
    std::unique_lock<std::mutex> locked(m_lock);
    for (;;) {
        m_wake.wait(locked, [this] { return m_stopping || m_nextSlice < m_slices; });
        if (m_stopping)
            return;
        // Taking the slice and counting it happen under one lock; otherwise the caller could see
        // m_running at 0 with a slice just begun.
        const int slice = m_nextSlice++;
        ++m_running;
        const std::function<void(int)> *job = m_job;
        locked.unlock();
        std::exception_ptr thrown;
        try {
            const RunningFor running(this);
            (*job)(slice);
        } catch (...) {
            thrown = std::current_exception();
        }
        locked.lock();
        if (thrown && !m_thrown)
            m_thrown = thrown;
        if (--m_running == 0)
            m_finished.notify_one();
    }
}
