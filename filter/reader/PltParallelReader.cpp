#include "PltParallelReader.h"

#include "filter/core/GGroup.h"
#include "filter/core/HugePages.h"


#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Parts hear of a cancel, but only the pass over the whole text reports progress.
class PartHooks : public PltReader::Hooks {
public:
    explicit PartHooks(PltReader::Hooks* outer) : m_outer(outer) {}
    bool CancelRequested() override { return m_outer && m_outer->CancelRequested(); }
    void Progress(uint32_t) override {}

private:
    PltReader::Hooks* m_outer;
};

} // namespace

PltParallelReader::PltParallelReader(const PltReader::Options& options, const LimitSets* limits,
                                     PltReader::Hooks* hooks, std::vector<uint32_t> existingLayers, Tuning tuning)
    : m_options(options), m_limits(limits), m_hooks(hooks), m_existingLayers(std::move(existingLayers)), m_tuning(tuning)
{
}

PltParallelReader::PltParallelReader(const PltReader::Options& options, const LimitSets* limits,
                                     PltReader::Hooks* hooks, std::vector<uint32_t> existingLayers)
    : PltParallelReader(options, limits, hooks, std::move(existingLayers), Tuning())
{
}

PltParallelReader::~PltParallelReader() = default;

GGroup* PltParallelReader::TakeRoot() { return m_result ? m_result->TakeRoot() : nullptr; }

const std::vector<PltReader::LayerRequest>& PltParallelReader::Layers() const
{
    static const std::vector<PltReader::LayerRequest> none;
    return m_result ? m_result->Layers() : none;
}

PltReader::Outcome PltParallelReader::Scan(char* text, size_t size)
{
    unsigned threads = m_tuning.threads ? m_tuning.threads : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // Limit sets classify each object by what came before it: read in one piece.
    LimitSets::Snapshot limits;
    if (m_limits) m_limits->Refresh(&limits);
    if (size < m_tuning.minParallelBytes || threads < 2 || limits.highest >= 0) {
        m_parts = 1;
        m_result.reset(new PltReader(m_options, m_limits, m_hooks, m_existingLayers));
        return m_result->Scan(text, size);
    }

    // The pass over the whole text runs on this thread (it reports the
    // progress); each part is read as soon as the pass has found where it
    // ends, so that the pass and the parts overlap.
    PltReader pass(m_options, nullptr, m_hooks, m_existingLayers);
    size_t every = m_tuning.partBytes ? m_tuning.partBytes : std::max<size_t>(1, size / (4 * threads));
    PltReader::Options partOptions = m_options;
    partOptions.async = false;
    PartHooks partHooks(m_hooks);
    std::vector<PltReader::Resume> resumes;   // guarded by mutex until the pass ends
    std::vector<std::unique_ptr<PltReader>> parts; // one per claimed part
    std::mutex mutex;
    std::condition_variable found;
    bool passDone = false;
    bool stop = false; // cancel, failure or a failed pass: no more parts
    size_t claimed = 0;
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;

    auto work = [&] {
        for (;;) {
            PltReader* part;
            PltReader::Resume from; // a copy: the list grows while the part is read
            bool fromStart;
            size_t to;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Part i ends at resume point i, or at the end of the text once the pass is done.
                found.wait(lock, [&] { return stop || passDone || resumes.size() > claimed; });
                if (stop || (passDone && claimed > resumes.size())) return;
                const size_t i = claimed++;
                parts.emplace_back(new PltReader(partOptions, nullptr, &partHooks, m_existingLayers));
                part = parts.back().get();
                fromStart = i == 0;
                if (!fromStart) from = resumes[i - 1];
                to = i < resumes.size() ? resumes[i].pos : size;
            }
            try {
                PreferHugePagesForThreadHeap(); // the part's objects come from this heap
                if (part->ScanPart(text, size, fromStart ? nullptr : &from, to) == PltReader::Cancelled)
                    cancelled = true;
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true; // the others stop after their part
                found.notify_all();
            }
        }
    };
    // The parts run on threads of their own only. How the heap grows (glibc's
    // top pad) is the host's choice, not ours.
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (...) {
            break; // fewer threads
        }
    }
    auto endPass = [&](bool ok) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            passDone = true;
            if (!ok) stop = true;
        }
        found.notify_all();
    };
    PltReader::Outcome passOutcome = PltReader::Cancelled;
    try {
        passOutcome = pass.FindResumePoints(text, size, every, [&](const PltReader::Resume& r) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                resumes.push_back(r);
            }
            found.notify_one();
        });
    } catch (...) {
        endPass(false);
        for (std::thread& th : pool) th.join();
        throw;
    }
    endPass(passOutcome == PltReader::Finished);
    if (pool.empty()) work(); // no thread at all: the parts are read here
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
    if (passOutcome == PltReader::Cancelled || cancelled || (m_hooks && m_hooks->CancelRequested()))
        return PltReader::Cancelled;

    const size_t count = resumes.size() + 1;
    m_parts = count;
    std::vector<std::unique_ptr<PltReader>> rest(std::make_move_iterator(parts.begin() + 1),
                                                 std::make_move_iterator(parts.end()));
    m_result = std::move(parts.front());
    m_result->Join(rest);
    pass.FinalProgress();
    return PltReader::Finished;
}
