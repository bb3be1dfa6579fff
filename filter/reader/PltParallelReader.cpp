#include "PltParallelReader.h"

#include "filter/core/GGroup.h"
#include "filter/core/HugePages.h"


#include <algorithm>
#include <atomic>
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

    PltReader pass(options_, nullptr, hooks_, existingLayers_);
    std::vector<PltReader::Resume> resumes;
    size_t every = tuning_.partBytes ? tuning_.partBytes : std::max<size_t>(1, size / (4 * threads));
    if (pass.FindResumePoints(text, size, every, &resumes) == PltReader::Cancelled) return PltReader::Cancelled;

    PltReader::Options partOptions = options_;
    partOptions.async = false;
    PartHooks partHooks(hooks_);
    const size_t count = resumes.size() + 1;
    std::vector<std::unique_ptr<PltReader>> parts;
    parts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        parts.emplace_back(new PltReader(partOptions, nullptr, &partHooks, existingLayers_));

    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                PreferHugePagesForThreadHeap(); // the part's objects come from this heap
                const PltReader::Resume* from = i == 0 ? nullptr : &resumes[i - 1];
                size_t to = i + 1 < count ? resumes[i].pos : size;
                if (parts[i]->ScanPart(text, size, from, to) == PltReader::Cancelled) cancelled = true;
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = count; // the others stop after their part
            }
        }
    };
    // The parts run on threads of their own only; this thread waits. How
    // the heap grows (glibc's top pad) is the host's choice, not ours.
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads && t < count; ++t) {
        try {
            pool.emplace_back(work);
        } catch (...) {
            break; // fewer threads
        }
    }
    if (pool.empty()) work(); // none at all: the parts are read here
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
    if (cancelled || (hooks_ && hooks_->CancelRequested())) return PltReader::Cancelled;

    parts_ = count;
    std::vector<std::unique_ptr<PltReader>> rest(std::make_move_iterator(parts.begin() + 1),
                                                 std::make_move_iterator(parts.end()));
    result_ = std::move(parts.front());
    result_->Join(rest);
    pass.FinalProgress();
    return PltReader::Finished;
}
