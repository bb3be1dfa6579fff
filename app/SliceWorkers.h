#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one job on several slices of work at once and returns when all are done: the
// calling thread takes slice 0, threads kept for the purpose take the others. The
// job may read what the caller leaves still until run() returns; each slice writes
// only its own part.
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
    void serve(int slice);

    const int m_slices;
    // Started on the first run: a view that never paints costs no threads.
    std::vector<std::thread> m_threads;
    // One run at a time.
    std::mutex m_runLock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void(int)> *m_job = nullptr;
    unsigned long long m_round = 0;
    int m_running = 0;
    bool m_stopping = false;
    // The first exception a worker's slice threw in this run.
    std::exception_ptr m_thrown;
};
