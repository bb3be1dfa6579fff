#include "OutlineBuildWhileReading.h"

#include "CSVGElementPath.h"
#include "OutlineBuildAhead.h"
#include "svg/context/SliceWorkers.h"

OutlineBuildWhileReading::OutlineBuildWhileReading(SliceWorkers &workers) : m_workers(workers) {}

bool OutlineBuildWhileReading::run(const std::function<bool()> &read)
{
    // One thread: the reading would build everything itself at the end, for nothing.
    if (m_workers.sliceCount() < 2)
        return read();
    m_on = true;
    m_reader = std::this_thread::get_id();
    bool answer = false;
    m_workers.run([&](int slice) {
        if (slice > kMostBuilders)
            return;
        if (slice > 0) {
            build();
            return;
        }
        {
            // The builders stop once nothing is left, however the reading ends.
            struct ReadEnd {
                OutlineBuildWhileReading &builds;
                ~ReadEnd()
                {
                    std::lock_guard<std::mutex> locked(builds.m_lock);
                    builds.m_readDone = true;
                    builds.m_ready.notify_all();
                }
            } end{*this};
            answer = read();
            publish();
        }
        // Then this thread builds with them what they have not reached.
        build();
    });
    m_on = false;
    takeBuilt();
    return answer;
}

void OutlineBuildWhileReading::handOver(CSVGElement *element)
{
    if (!m_on)
        return;
    OutlineBuildAhead::collect(element, m_filling);
    if (m_filling.size() >= kBatch)
        publish();
}

void OutlineBuildWhileReading::publish()
{
    if (!m_filling.empty()) {
        std::lock_guard<std::mutex> locked(m_lock);
        m_queue.push_back(std::move(m_filling));
        m_ready.notify_one();
    }
    m_filling = Batch();
    m_filling.reserve(kBatch);
    takeBuilt();
}

void OutlineBuildWhileReading::build()
{
    // The reading thread, done reading, takes what is left; its outlines are its own.
    const bool reader = std::this_thread::get_id() == m_reader;
    std::unique_lock<std::mutex> locked(m_lock);
    for (;;) {
        m_ready.wait(locked, [this] { return m_readDone || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        Batch batch = std::move(m_queue.front());
        m_queue.pop_front();
        locked.unlock();
        for (CSVGElementPath *path : batch)
            path->buildPath();
        // The reading thread brings over what the workers built meanwhile: their heaps
        // take the next batches into the memory let go of.
        if (reader)
            takeBuilt();
        locked.lock();
        if (!reader)
            m_built.push_back(std::move(batch));
    }
}

void OutlineBuildWhileReading::takeBuilt()
{
    std::vector<Batch> built;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        built.swap(m_built);
    }
    for (const Batch &batch : built) {
        for (CSVGElementPath *path : batch)
            path->copyOutlineHere();
    }
}
