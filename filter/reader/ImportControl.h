#pragma once
#include "FilterConfig.h"
#include "filter/core/GDomain.h"
#include "LimitSets.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ProjectLoadStatus;

// The import side of the library: the import state machine, the worker of
// asynchronous imports, cancel and the result buffers. One process-wide
// instance stands behind the exported functions.
class ImportControl {
public:
    enum ImportState : uint32_t { Idle = 0, Running = 1, Done = 2, Failed = 3 };

    static ImportControl& Instance();

    ImportControl();
    ~ImportControl();
    ImportControl(const ImportControl&) = delete;
    ImportControl& operator=(const ImportControl&) = delete;

    uint32_t Describe(uint8_t* buffer, uint32_t* size);
    uint32_t Configure(const FltHostWindow* host, uint64_t userValue, const uint8_t* configXml, uint32_t configLength,
                       const uint8_t* languageXml, uint32_t languageLength);
    void SetLimit(uint32_t index, double minimum, double maximum, uint32_t layerId);

    uint32_t SyncHandle(void** result);
    uint32_t AsyncStart(void* threadParameter);
    uint32_t GetResult(void** result);
    uint32_t AsyncCancel();

    ImportState State() const { return static_cast<ImportState>(m_state.load(std::memory_order_acquire)); }
    uint32_t Progress() const { return m_progress.load(std::memory_order_relaxed); }
    FilterConfig& Config() { return m_config; }
    // The drawing; only for callers that know no import is running.
    GDomain& Domain() { return m_domain; }

    // The project file on the drawing, under the import lock; while an import runs
    // (it fills the same drawing) they answer busy: status Busy, size 0.
    ProjectLoadStatus LoadProject(uint8_t* buffer, uint32_t length);
    uint32_t SaveProject();
    uint32_t FillProjectBuffer(uint8_t* buffer, uint32_t size);

    // Makes the next worker thread fail to start (tests of that road).
    void FailNextThreadStart() { m_failNextThread = true; }

private:
    // One import: its cancel request and its end, private to it so that a
    // late cancel never reaches the next import.
    struct Job {
        bool async = false;
        FilterConfig::ReadOptions options;
        const FltHostWindow* host = nullptr;
        uint64_t userValue = 0;
        std::atomic<bool> cancel{false};
        std::atomic<bool> inNotify{false}; // the worker is in a host callback
        std::atomic<bool> exited{false};
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bool failed = false; // ended by running out of memory
    };

    class ReaderHooks;

    std::shared_ptr<Job> NewJob(bool async);
    // Reads the job's plot file; 1 when the read ran to its end or was cancelled.
    int ReadPltFile(Job& job);
    // Reads the text into a drawing and installs it; false when cancelled or replaced.
    bool ReadAndStore(Job& job, char* text, size_t size);
    void ImportWorker(std::shared_ptr<Job> job);
    void Notify(Job& job, uint64_t wParam);
    template <typename F> void CallHost(Job& job, F call);
    // Ends a job: the state (when the job is still the import in force) and the completion.
    void Complete(Job& job, ImportState state);
    uint32_t BuildResult(void** result);
    void ReapThreads(bool all);

    FilterConfig m_config;
    GDomain m_domain; // the process-wide drawing
    LimitSets m_limits;
    std::mutex m_mutex; // state transitions, the current job, the domain and the results
    std::atomic<uint32_t> m_state{Idle};
    std::atomic<uint32_t> m_progress{0};
    std::shared_ptr<Job> m_current;
    struct SWorkerThread {
        std::thread thread;
        std::shared_ptr<Job> job;
    };
    std::vector<SWorkerThread> m_workers;
    std::mutex m_workersMutex;
    std::vector<void*> m_results; // every buffer handed out, freed at unload
    void* m_lastResult = nullptr;
    bool m_failNextThread = false;
};
