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
    explicit PartHooks(PltReader::Hooks* outer) : outer_(outer) {}
    bool CancelRequested() override { return outer_ && outer_->CancelRequested(); }
    void Progress(uint32_t) override {}

private:
    PltReader::Hooks* outer_;
};

} // namespace

PltParallelReader::PltParallelReader(const PltReader::Options& options, const LimitSets* limits,
                                     PltReader::Hooks* hooks, std::vector<uint32_t> existingLayers, Tuning tuning)
    : options_(options), limits_(limits), hooks_(hooks), existingLayers_(std::move(existingLayers)), tuning_(tuning)
{
}

PltParallelReader::PltParallelReader(const PltReader::Options& options, const LimitSets* limits,
                                     PltReader::Hooks* hooks, std::vector<uint32_t> existingLayers)
    : PltParallelReader(options, limits, hooks, std::move(existingLayers), Tuning())
{
}

PltParallelReader::~PltParallelReader() = default;

GGroup* PltParallelReader::TakeRoot() { return result_ ? result_->TakeRoot() : nullptr; }

const std::vector<PltReader::LayerRequest>& PltParallelReader::Layers() const
{
    static const std::vector<PltReader::LayerRequest> none;
    return result_ ? result_->Layers() : none;
}

PltReader::Outcome PltParallelReader::Scan(char* text, size_t size)
{
    unsigned threads = tuning_.threads ? tuning_.threads : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // Limit sets classify each object by what came before it: read in one piece.
    LimitSets::Snapshot limits;
    if (limits_) limits_->Refresh(&limits);
    if (size < tuning_.minParallelBytes || threads < 2 || limits.highest >= 0) {
        parts_ = 1;
        result_.reset(new PltReader(options_, limits_, hooks_, existingLayers_));
        return result_->Scan(text, size);
    }

    // The pass over the whole text runs on this thread (it reports the
    // progress); each part is read as soon as the pass has found where it
    // ends, so that the pass and the parts overlap.
    PltReader pass(options_, nullptr, hooks_, existingLayers_);
    size_t every = tuning_.partBytes ? tuning_.partBytes : std::max<size_t>(1, size / (4 * threads));
    PltReader::Options partOptions = options_;
    partOptions.async = false;
    PartHooks partHooks(hooks_);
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
                parts.emplace_back(new PltReader(partOptions, nullptr, &partHooks, existingLayers_));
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
    if (passOutcome == PltReader::Cancelled || cancelled || (hooks_ && hooks_->CancelRequested()))
        return PltReader::Cancelled;

    const size_t count = resumes.size() + 1;
    parts_ = count;
    std::vector<std::unique_ptr<PltReader>> rest(std::make_move_iterator(parts.begin() + 1),
                                                 std::make_move_iterator(parts.end()));
    result_ = std::move(parts.front());
    result_->Join(rest);
    pass.FinalProgress();
    return PltReader::Finished;
}
