#include "servers/common/RequestDeadline.h"

#include <httplib.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The socket this thread accepted last. cpp-httplib's listening thread
// accepts a client and hands it to the task queue right away, but the
// task it queues does not tell which socket it serves.
thread_local int t_accepted = -1;

class DeadlineQueue;

struct Serving
{
    DeadlineQueue *queue = nullptr;
    int socket = -1;
    unsigned long long id = 0;
};
thread_local Serving t_serving;

// A worker pool whose connections are shut when a request overruns the
// deadline; shutting the socket wakes the worker blocked on it.
class DeadlineQueue : public httplib::TaskQueue
{
public:
    DeadlineQueue(int workers, Clock::duration deadline)
        : m_pool(size_t(workers)), m_deadline(deadline), m_watch([this] { watch(); })
    {
    }

    void enqueue(std::function<void()> task) override
    {
        const int socket = t_accepted;
        t_accepted = -1;
        if (socket >= 0) {
            // A number reused from a closed connection must not inherit its deadline.
            std::lock_guard<std::mutex> lock(m_lock);
            m_due.erase(socket);
        }
        m_pool.enqueue([this, socket, task = std::move(task)] {
            if (socket < 0)
                return task();
            t_serving = Serving{this, socket, arm(socket)};
            const unsigned long long id = t_serving.id;
            task();
            t_serving = Serving();
            disarm(socket, id);
        });
    }

    void shutdown() override
    {
        m_pool.shutdown();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_watch.join();
    }

    void restart(int socket, unsigned long long id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto entry = m_due.find(socket);
        if (entry != m_due.end() && entry->second.id == id)
            entry->second.at = Clock::now() + m_deadline;
    }

private:
    struct Due
    {
        unsigned long long id;
        Clock::time_point at;
    };

    unsigned long long arm(int socket)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const unsigned long long id = ++m_lastId;
        m_due[socket] = Due{id, Clock::now() + m_deadline};
        m_wake.notify_all();
        return id;
    }

    void disarm(int socket, unsigned long long id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto entry = m_due.find(socket);
        if (entry != m_due.end() && entry->second.id == id)
            m_due.erase(entry);
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stopping) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::seconds(1);
            for (auto entry = m_due.begin(); entry != m_due.end();) {
                if (entry->second.at <= now) {
                    ::shutdown(entry->first, SHUT_RDWR);
                    entry = m_due.erase(entry);
                } else {
                    next = std::min(next, entry->second.at);
                    ++entry;
                }
            }
            m_wake.wait_until(lock, next);
        }
    }

    httplib::ThreadPool m_pool;
    const Clock::duration m_deadline;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<int, Due> m_due;
    unsigned long long m_lastId = 0;
    bool m_stopping = false;
    std::thread m_watch;
};

bool compressed(const httplib::Request &request)
{
    const std::string encoding = request.get_header_value("Content-Encoding");
    return !encoding.empty() && encoding != "identity";
}

} // namespace

// cpp-httplib calls accept() from its listening thread; this notes the
// socket for the task queue above and is otherwise the library's accept().
extern "C" int accept(int listening, sockaddr *__restrict address, socklen_t *__restrict length)
{
    using Accept = int (*)(int, sockaddr *, socklen_t *);
    static const Accept next = reinterpret_cast<Accept>(dlsym(RTLD_NEXT, "accept"));
    const int socket = next(listening, address, length);
    t_accepted = socket;
    return socket;
}

void RequestDeadline::install(httplib::Server &server, const Limits &limits)
{
    const int workers = limits.workers;
    const Clock::duration deadline = limits.deadline;
    server.new_task_queue = [workers, deadline] { return new DeadlineQueue(workers, deadline); };
    server.set_payload_max_length(limits.bodyLimit);
    const std::size_t bodyLimit = limits.bodyLimit;
    server.set_pre_routing_handler([bodyLimit](const httplib::Request &request, httplib::Response &response) {
        if (compressed(request)) {
            response.status = 415;
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string length = request.get_header_value("Content-Length");
        if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > bodyLimit) {
            response.status = 413;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void RequestDeadline::requestDone()
{
    if (t_serving.queue)
        t_serving.queue->restart(t_serving.socket, t_serving.id);
}
