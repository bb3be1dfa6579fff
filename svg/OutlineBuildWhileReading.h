#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CSVGElement;
class CSVGElementPath;
class SliceWorkers;

// The outlines of the paths of a drawing being read, built on worker threads while the
// reading goes on: the reading hands over each top-level element it has finished and
// touches it no more; the workers build its paths as OutlineBuildAhead does. The
// outlines come over to the reading thread's heap in rounds as the reading goes on, so
// the workers' heaps stay small. A path whose build did not happen (one worker or none
// free) stays to be built, as after any reading.
class OutlineBuildWhileReading
{
public:
    // Paths handed to a worker at a time: the lock is taken once for many.
    static constexpr std::size_t kBatch = 128;
    // Threads building besides the reading one: more would only wait on the model's pool.
    static constexpr int kMostBuilders = 2;

    explicit OutlineBuildWhileReading(SliceWorkers &workers);
    OutlineBuildWhileReading(const OutlineBuildWhileReading &) = delete;
    OutlineBuildWhileReading &operator=(const OutlineBuildWhileReading &) = delete;

    // Calls read on this thread while the workers build what it hands over; returns
    // read's answer once every path handed over is built and its outline is here.
    bool run(const std::function<bool()> &read);
    // A top-level element the reading finished: its paths are built behind it. Only
    // the thread in read() calls this.
    void handOver(CSVGElement *element);

private:
    using Batch = std::vector<CSVGElementPath *>;
    void publish();
    void build();
    // The outlines of the batches the workers finished, copied to this thread's heap.
    void takeBuilt();

    SliceWorkers &m_workers;
    bool m_on = false;
    std::thread::id m_reader;
    Batch m_filling;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Batch> m_queue;
    std::vector<Batch> m_built;
    bool m_readDone = false;
};
