#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QSocketNotifier;

// Runs jobs one after another, in the order posted, on a thread of its own. A job
// may return a reply, which runs afterwards on the thread that made the worker
// (the window's), from its event loop. Jobs and replies pass between the threads
// under the worker's own lock and its own wake-up descriptor, never through Qt's
// queues, so a race detector sees every handoff. Going away, the worker lets the
// job under way end, runs the jobs not begun (a job is told to stop through its
// own flag), drops the replies not yet run and joins its thread.
class BackgroundWorker
{
public:
    using Reply = std::function<void()>;
    using Job = std::function<Reply()>;

    BackgroundWorker();
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker &) = delete;
    BackgroundWorker &operator=(const BackgroundWorker &) = delete;

    // The thread starts with the first job. Without a wake-up descriptor (none
    // left to the process) the job and its reply run here and now.
    void post(Job job);
    // Runs the replies that are ready; the event loop calls it when woken.
    void runReplies();

private:
    void serve();

    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<Reply> m_replies;
    bool m_stopping = false;
    std::thread m_thread;
};
