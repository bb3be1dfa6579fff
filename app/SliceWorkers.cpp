/*
 * Hands one job at a time to threads that sleep between runs. run() publishes the job under m_lock
 * and raises the round; each thread in serve() notices the new round, does its slice and counts
 * m_running down, and the last one wakes the caller.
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
    return int(std::thread::hardware_concurrency());
}

} // namespace

SliceWorkers &SliceWorkers::shared()
{
    static SliceWorkers workers(std::clamp(usableCores(), 1, kMostSlices));
    return workers;
}

SliceWorkers::SliceWorkers(int slices) : m_slices(std::max(1, slices)) {}

SliceWorkers::~SliceWorkers()
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void SliceWorkers::run(const std::function<void(int)> &job)
{
    if (m_slices == 1) {
        job(0);
        return;
    }
    // Held until the run ends, so with several slices a job must not call run() on the same
    // object.
    std::lock_guard<std::mutex> oneRun(m_runLock);
    {
        std::lock_guard<std::mutex> locked(m_lock);
        if (m_threads.empty()) {
            for (int slice = 1; slice < m_slices; ++slice)
                m_threads.emplace_back(&SliceWorkers::serve, this, slice);
        }
        m_job = &job;
        m_running = m_slices - 1;
        ++m_round;
    }
    m_wake.notify_all();
    std::exception_ptr thrown;
    try {
        job(0);
    } catch (...) {
        // Kept until the workers finish: they still use the caller's job, so unwinding now could
        // destroy it under them.
        thrown = std::current_exception();
    }
    std::unique_lock<std::mutex> locked(m_lock);
    m_finished.wait(locked, [this] { return m_running == 0; });
    m_job = nullptr;
    // The caller's own exception wins over a worker's.
    if (!thrown)
        thrown = m_thrown;
    m_thrown = nullptr;
    locked.unlock();
    if (thrown)
        std::rethrow_exception(thrown);
}

void SliceWorkers::serve(int slice)
{
    unsigned long long done = 0;
    for (;;) {
        const std::function<void(int)> *job = nullptr;
        {
            std::unique_lock<std::mutex> locked(m_lock);
            // Comparing rounds ignores spurious wakes and lets a thread that starts after the
            // notification still find its job.
            m_wake.wait(locked, [this, done] { return m_stopping || m_round != done; });
            if (m_stopping)
                return;
            done = m_round;
            job = m_job;
        }
        std::exception_ptr thrown;
        try {
            (*job)(slice);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard<std::mutex> locked(m_lock);
        if (thrown && !m_thrown)
            m_thrown = thrown;
        if (--m_running == 0)
            m_finished.notify_one();
    }
}
