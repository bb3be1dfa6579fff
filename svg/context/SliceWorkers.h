#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one job on several slices of work at once and returns when all are done: the
// calling thread takes slice 0, threads kept for the purpose take the others, and
// whichever thread is free first takes the next slice nobody has started, the
// caller too. On a busy machine a worker the kernel has not scheduled yet holds
// nothing up: the caller waits only for slices already under way. The job may read
// what the caller leaves still until run() returns; each slice writes only its own
// part, and one thread runs a slice.
class SliceWorkers
{
public:
    // Slices enough to keep more cores busy than a painting job can use.
    static constexpr int kMostSlices = 8;

    // One slice for each core the process may run on, at most kMostSlices.
    static SliceWorkers &shared();

    explicit SliceWorkers(int slices);
    ~SliceWorkers();
    SliceWorkers(const SliceWorkers &) = delete;
    SliceWorkers &operator=(const SliceWorkers &) = delete;

    int sliceCount() const { return m_slices; }
    // Calls job(slice) for every slice, each once, and waits for them. An exception
    // thrown by a slice is thrown again here, after the others are done.
    void run(const std::function<void(int)> &job);

private:
    void serve();

    const int m_slices;
    // Started on the first run: a view that never paints costs no threads.
    std::vector<std::thread> m_threads;
    // One run at a time.
    std::mutex m_runLock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void(int)> *m_job = nullptr;
    // The next slice nobody has taken; m_slices when all are taken.
    int m_nextSlice = 0;
    // Slices the workers took and have not finished.
    int m_running = 0;
    bool m_stopping = false;
    // The first exception a worker's slice threw in this run.
    std::exception_ptr m_thrown;
};
