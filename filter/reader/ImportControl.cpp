/*
 * Runs plot file imports on the calling thread or on a worker, and hands the host flat buffers
 * made from the drawing. AsyncStart puts a job in force and starts its worker, which swaps the new
 * drawing into the domain; GetResult then writes that drawing to a buffer. SyncHandle takes the
 * same road through ReadPltFile within one call. m_mutex guards the state, the current job, the
 * domain and the results, and is not held while a file is scanned or the host is notified. An
 * asynchronous job counts only while m_current points to it, so a cancelled worker that ends late
 * changes neither state nor drawing.
 */
#include "ImportControl.h"

#include "PltFile.h"
#include "PltParallelReader.h"

#include "filter/platform/FltHostWindow.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/FlatLayerRecord.h"
#include "filter/core/GLayer.h"
#include "filter/core/GraphType.h"
#include "filter/platform/HostWindow.h"
#include "filter/shapes/ShapeRegistry.h"
#include "filter/text/TextOutlineHook.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

using drawfilter::platform::HostWindow;

namespace {

constexpr uint32_t kOk = FilterConfig::kOk;
constexpr uint32_t kNothing = FilterConfig::kNothing;
constexpr uint32_t kBusy = FilterConfig::kBusy;
constexpr uint32_t kFailure = FilterConfig::kFailure;

std::string PathToUtf8(const std::u16string& path)
{
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        uint32_t c = path[i];
        // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600, written as F0 9F 98 80. A surrogate without its partner falls through to the
        // three-byte form.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

class ImportControl::ReaderHooks : public PltReader::Hooks {
public:
    ReaderHooks(ImportControl& control, Job& job) : m_control(control), m_job(job) {}
    bool CancelRequested() override { return m_job.cancel.load(std::memory_order_relaxed); }
    void Progress(uint32_t value) override
    {
        // Stored before the host is told, so a host that asks for the progress from inside the
        // callback does not read an older value of this job.
        m_control.m_progress.store(value, std::memory_order_relaxed);
        m_control.Notify(m_job, FLT_NOTIFY_PROGRESS_BASE + value);
    }

private:
    ImportControl& m_control;
    Job& m_job;
};

ImportControl& ImportControl::Instance()
{
    static ImportControl control;
    return control;
}

// Library load: the shape classes join the record factory and texts get
// their outline generator.
ImportControl::ImportControl()
{
    RegisterShapeClasses();
    TextOutlineHook::Install();
}

// Library unload: every worker is asked to stop and joined, and every result
// buffer the library handed out is freed.
ImportControl::~ImportControl()
{
    {
        // All workers are asked first and joined afterwards, so they wind down side by side rather
        // than one after another.
        std::lock_guard<std::mutex> lock(m_workersMutex);
        for (SWorkerThread& w : m_workers) w.job->cancel.store(true);
    }
    // The join has to come before anything is freed, since workers use the domain, the limits and
    // the mutexes of this object.
    ReapThreads(true);
    for (void* p : m_results) std::free(p);
    m_results.clear();
}

uint32_t ImportControl::Describe(uint8_t* buffer, uint32_t* size)
{
    if (State() == Running) return kBusy;
    return m_config.Describe(buffer, size);
}

uint32_t ImportControl::Configure(const FltHostWindow* host, uint64_t userValue, const uint8_t* configXml,
                                  uint32_t configLength, const uint8_t* languageXml, uint32_t languageLength)
{
    if (State() == Running) return kBusy;
    return m_config.Configure(host, userValue, configXml, configLength, languageXml, languageLength);
}

void ImportControl::SetLimit(uint32_t index, double minimum, double maximum, uint32_t layerId)
{
    m_limits.Set(index, minimum, maximum, layerId);
}

std::shared_ptr<ImportControl::Job> ImportControl::NewJob(bool async)
{
    auto job = std::make_shared<Job>();
    job->async = async;
    // The job keeps its own options, host pointer and user value, so configuring the library after
    // a cancel does not change what a late worker reads or notifies.
    job->options = m_config.Options();
    job->host = m_config.Host();
    job->userValue = m_config.UserValue();
    return job;
}

// A call into the host while an import runs: a cancel does not wait for it,
// since the host may need the very thread that is cancelling to answer it.
template <typename F> void ImportControl::CallHost(Job& job, F call)
{
    {
        // The flag changes under the job's mutex so that AsyncCancel cannot miss the wake-up
        // between testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(job.mutex);
        job.inNotify.store(true);
    }
    job.cv.notify_all();
    call();
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        job.inNotify.store(false);
    }
}

void ImportControl::Notify(Job& job, uint64_t wParam)
{
    if (!job.host) return;
    CallHost(job, [&] { HostWindow(job.host).notify(wParam, static_cast<int64_t>(job.userValue)); });
}

void ImportControl::Complete(Job& job, ImportState state)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A synchronous job is never put in m_current, so it always counts as in force; an
        // asynchronous one loses that place when it is cancelled.
        bool inForce = job.async ? m_current.get() == &job : true;
        if (inForce) {
            m_state.store(state, std::memory_order_release);
            if (job.async) m_current.reset();
        }
    }
    {
        // Raised after the state is settled and m_mutex is released: a cancel that wakes up here
        // takes m_mutex next and finds the outcome final.
        std::lock_guard<std::mutex> lock(job.mutex);
        job.done = true;
    }
    job.cv.notify_all();
}

// Each way out calls Complete once: Done when the drawing was installed, Idle when the read was
// cancelled or replaced, Failed otherwise. Neither caller looks at the return value; SyncHandle
// goes by job.failed.
int ImportControl::ReadPltFile(Job& job)
{
    std::unique_ptr<char[]> text;
    size_t size = 0;
    PltFile::Result opened = PltFile::Load(PathToUtf8(job.options.path), &text, &size);
    if (opened == PltFile::CannotOpen) {
        // The texts are taken before the host is called: once a cancel has
        // returned, the host may configure the library again.
        std::u16string message, caption;
        if (job.host &&
            m_config.ErrorTexts(FilterConfig::kTextCannotOpen, FilterConfig::kTextCaption, &message, &caption))
            CallHost(job, [&] { HostWindow(job.host).messageBox(message, caption, FLT_MB_OK | FLT_MB_ICONERROR); });
        Complete(job, Failed);
        return 0;
    }
    if (opened != PltFile::Loaded) {
        job.failed = opened == PltFile::NoMemory; // out of memory: the failure code
        Complete(job, Failed);
        return 0;
    }
    m_progress.store(0, std::memory_order_relaxed);

    bool stored = false;
    try {
        stored = ReadAndStore(job, text.get(), size);
    } catch (...) {
        // Out of memory while building the drawing: the reader has freed what
        // it held, the domain keeps its former drawing.
        text.reset();
        job.failed = true;
        Complete(job, Failed);
        return 0;
    }
    if (stored) {
        Complete(job, Done);
    } else {
        // A cancelled import leaves no trace: with the state Idle, GetResult answers that there is
        // nothing to fetch.
        m_progress.store(0, std::memory_order_relaxed);
        Complete(job, Idle);
    }
    return 1;
}

bool ImportControl::ReadAndStore(Job& job, char* text, size_t size)
{
    std::vector<uint32_t> layers;
    {
        // The ids are copied out under a short lock, because the scan that needs them may run long
        // and must not hold up cancel or GetResult.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (GDomain::LayerPosition l = m_domain.FirstLayer(); l; l = m_domain.NextLayer(l)) layers.push_back((*l)->Id());
    }
    PltReader::Options options;
    options.precision = job.options.precision;
    options.unit = job.options.unit;
    options.moveToOrigin = job.options.moveToOrigin;
    options.async = job.async;
    ReaderHooks hooks(*this, job);
    PltParallelReader reader(options, &m_limits, &hooks, std::move(layers));
    PltReader::Outcome outcome = reader.Scan(text, size);
    // The cancel flag is tested once more, as it may have been set after the reader last asked for
    // it.
    if (outcome != PltReader::Finished || job.cancel.load()) return false;

    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested under the same lock that covers the installation below, so a cancel cannot slip in
    // between the test and the change of the domain.
    bool inForce = job.async ? m_current.get() == &job : true;
    if (!inForce) return false;
    // Everything that can fail is made before the domain changes.
    std::vector<std::unique_ptr<GLayer>> added;
    for (const PltReader::LayerRequest& r : reader.Layers()) {
        // A layer the domain already has keeps its name and settings; only missing ids are
        // created.
        if (m_domain.LayerById(r.id)) continue;
        FlatLayerRecord record;
        InitFlatLayerRecord(&record);
        std::unique_ptr<GLayer> layer(r.fromPen ? new GLayer() : new GLayer(record));
        layer->SetId(r.id);
        if (r.fromPen) {
            layer->SetProcess(1);
            layer->SetVisible(1);
        }
        // Decimal digits are ASCII, so widening char by char is enough: id 12 gets the name "12".
        std::string digits = std::to_string(r.id);
        layer->SetName(std::u16string(digits.begin(), digits.end()).c_str());
        added.push_back(std::move(layer));
    }
    for (std::unique_ptr<GLayer>& layer : added) m_domain.AddLayer(layer.release());
    m_domain.SetRootGroup(reader.TakeRoot());
    return true;
}

// The caller holds m_mutex. Each success adds a buffer that stays owned by the library until
// unload, so the host's pointer remains valid across later imports and must not be freed by the
// host.
uint32_t ImportControl::BuildResult(void** result)
{
    uint8_t* buffer = nullptr;
    uint32_t status = FLAT_FAILED;
    try {
        m_results.reserve(m_results.size() + 1); // so that keeping the buffer cannot fail
        status = m_domain.WriteFlat(&buffer);
    } catch (...) {
        status = FLAT_FAILED;
    }
    if (status != FLAT_OK || !buffer) {
        *result = nullptr;
        return kFailure;
    }
    m_results.push_back(buffer);
    m_lastResult = buffer;
    *result = buffer;
    return kOk;
}

uint32_t ImportControl::SyncHandle(void** result)
{
    if (!result) return kFailure;
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (State() == Running) return kBusy;
        job = NewJob(false);
    }
    // Called without m_mutex, which ReadAndStore and Complete lock themselves; std::mutex cannot
    // be locked twice by one thread.
    ReadPltFile(*job);
    // Set when memory ran out or the read threw. After a file that could not be opened or read it
    // stays false, and the result is built from the drawing the domain already holds.
    if (job->failed) {
        *result = nullptr;
        return kFailure;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return BuildResult(result);
}

uint32_t ImportControl::AsyncStart(void*)
{
    // Done before m_mutex is taken. A host calling from a worker's own notification is not made to
    // join itself, because that worker has not set exited yet.
    ReapThreads(false);
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only a running import stands in the way; a Done or Failed outcome nobody fetched is
        // simply overwritten.
        if (State() == Running) return kBusy;
        job = NewJob(true);
        m_current = job;
        m_progress.store(0, std::memory_order_relaxed);
        m_state.store(Running, std::memory_order_release);
    }
    // Sent from the calling thread before the worker exists, so the host hears of the start ahead
    // of any progress. The job is already in force, so the host may cancel it from this callback.
    Notify(*job, FLT_NOTIFY_STARTED);

    bool started = false;
    if (!m_failNextThread) {
        try {
            std::lock_guard<std::mutex> lock(m_workersMutex);
            // The thread and the list each hold a share of the job, which therefore outlives its
            // removal from m_current.
            m_workers.push_back(SWorkerThread{std::thread(&ImportControl::ImportWorker, this, job), job});
            started = true;
        } catch (...) { // no thread, or no room to keep it
        }
    }
    m_failNextThread = false;
    if (!started) {
        // No worker: the import ends here, as failed, and the host hears of its end.
        Complete(*job, Failed);
        Notify(*job, FLT_NOTIFY_FINISHED);
        job->exited.store(true);
    }
    // Also returned when no thread could be started; the host learns of that from the Failed state
    // and the finishing notification.
    return kOk;
}

void ImportControl::ImportWorker(std::shared_ptr<Job> job)
{
    m_progress.store(0, std::memory_order_relaxed);
    try {
        ReadPltFile(*job);
    } catch (...) {
        // Nothing may leave the thread: the import ends as failed.
        job->failed = true;
        Complete(*job, Failed);
    }
    try {
        // Sent after a cancel too. The state is settled by now, so the host can fetch the result
        // from within the callback.
        Notify(*job, FLT_NOTIFY_FINISHED);
    } catch (...) {
    }
    // The worker's last step: ReapThreads joins on seeing it, and the wait is then only for the
    // thread to return.
    job->exited.store(true, std::memory_order_release);
}

void ImportControl::ReapThreads(bool all)
{
    // Entries are moved out under the lock and joined after it is released, so a slow join does
    // not block others that need the list.
    std::vector<SWorkerThread> finished;
    {
        std::lock_guard<std::mutex> lock(m_workersMutex);
        for (size_t i = 0; i < m_workers.size();) {
            if (all || m_workers[i].job->exited.load(std::memory_order_acquire)) {
                finished.push_back(std::move(m_workers[i]));
                // The index stays put, since erasing moves the next entry into this place: with
                // entry 1 of three gone, the former entry 2 is now entry 1.
                m_workers.erase(m_workers.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    for (SWorkerThread& w : finished)
        if (w.thread.joinable()) w.thread.join();
}

// Fetching uses up the outcome: after Done or Failed the state falls back to Idle, and a second
// call answers kNothing.
uint32_t ImportControl::GetResult(void** result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (State()) {
    case Idle: return kNothing;
    case Running: return kBusy;
    case Done: {
        // A null pointer leaves the state Done, so the result can still be fetched by a proper
        // call.
        if (!result) return kFailure;
        uint32_t status = BuildResult(result);
        m_state.store(Idle, std::memory_order_release);
        return status;
    }
    default:
        m_state.store(Idle, std::memory_order_release);
        return kFailure;
    }
}

uint32_t ImportControl::AsyncCancel()
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        uint32_t s = State();
        if (s == Idle) return kNothing;
        // The import has already ended: its unfetched outcome is dropped, while the drawing stays
        // in the domain.
        if (s != Running) {
            m_state.store(Idle, std::memory_order_release);
            return kOk;
        }
        job = m_current;
    }
    if (job) {
        job->cancel.store(true);
        // Wait for the import to end, but not for a notification the worker
        // is sending: its host may be this very thread. The worker then drops
        // its drawing on its own when the notification returns.
        std::unique_lock<std::mutex> lock(job->mutex);
        job->cv.wait(lock, [&] { return job->done || job->inNotify.load(); });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Still the current job if the wait ended on a notification; taking it out of force makes
    // ReadAndStore refuse to install its drawing.
    if (m_current == job) m_current.reset();
    // If the job completed during the wait, m_current is already empty, and a Done it left is
    // turned into Idle here.
    if (!m_current) { // unless another import has started meanwhile
        m_state.store(Idle, std::memory_order_release);
        m_progress.store(0, std::memory_order_relaxed);
    }
    return kOk;
}
