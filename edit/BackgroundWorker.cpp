#include "BackgroundWorker.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// How much nicer the worker's thread is than the thread that started it.
constexpr int kBackgroundNice = 10;

} // namespace

BackgroundWorker::BackgroundWorker() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wakeFd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this]() { runReplies(); });
}

BackgroundWorker::~BackgroundWorker()
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Replies not run yet would act for an owner that is going away.
    std::vector<Reply>().swap(m_replies);
    m_notifier.reset();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void BackgroundWorker::post(Job job)
{
    if (m_wakeFd < 0) {
        if (Reply reply = job())
            reply();
        return;
    }
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread(&BackgroundWorker::serve, this);
    }
    m_wake.notify_one();
}

void BackgroundWorker::runReplies()
{
    std::uint64_t count = 0;
    // Non-blocking: a wake-up already taken leaves nothing to read.
    if (::read(m_wakeFd, &count, sizeof count) < 0)
        count = 0;
    std::vector<Reply> ready;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        ready.swap(m_replies);
    }
    for (Reply &reply : ready)
        reply();
}

void BackgroundWorker::serve()
{
    // Below the window's thread and the threads that paint for it: on a busy
    // machine a repaint waits for its painters, never for a check that can wait.
    const id_t self = id_t(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, self, std::min(19, getpriority(PRIO_PROCESS, self) + kBackgroundNice));
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> locked(m_lock);
            m_wake.wait(locked, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Reply reply = job();
        // What the job alone held is freed here, off the window's thread.
        job = nullptr;
        if (!reply)
            continue;
        {
            // A reply is always dropped on the window's thread, which may free
            // what the job read only after it learned the job was done.
            std::lock_guard<std::mutex> locked(m_lock);
            m_replies.push_back(std::move(reply));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}
