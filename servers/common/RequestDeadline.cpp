#include "servers/common/RequestDeadline.h"

#include <httplib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Bodies up to this size are waited for in the gate, so their request never
// makes a worker wait on the network.
const std::size_t kSmallBody = 64 * 1024;
// Room for the chunk sizes of a chunked body on top of the body limit.
const std::size_t kChunkFraming = 64 * 1024;
// A refused connection's unread bytes are thrown away for at most this long
// and this much before it is closed, so the answer is not lost to a reset.
const auto kLinger = std::chrono::milliseconds(1000);
const std::size_t kLingerBytes = 1024 * 1024;
// Connections waiting for their head at once; the oldest beyond are dropped.
const std::size_t kMaxWaiting = 16384;

// The socket this thread accepted last. cpp-httplib's listening thread
// accepts a client and hands it to the task queue right away, but the
// task it queues does not tell which socket it serves.
thread_local int t_accepted = -1;

using RecvFunction = ssize_t (*)(int, void *, size_t, int);
RecvFunction nextRecv()
{
    static const RecvFunction next = reinterpret_cast<RecvFunction>(dlsym(RTLD_NEXT, "recv"));
    return next;
}

// How many more bytes the library may read from each served socket: the
// head and the declared body, nothing after.
class ReadAllowances
{
public:
    void set(int socket, unsigned long long id, std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_left[socket] = Left{id, bytes};
        m_count.store(m_left.size());
    }
    void clear(int socket, unsigned long long id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto entry = m_left.find(socket);
        if (entry != m_left.end() && entry->second.id == id)
            m_left.erase(entry);
        m_count.store(m_left.size());
    }
    ssize_t receive(int socket, void *buffer, size_t length, int flags)
    {
        if (m_count.load() == 0 || (flags & MSG_PEEK))
            return nextRecv()(socket, buffer, length, flags);
        unsigned long long id = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto entry = m_left.find(socket);
            if (entry == m_left.end())
                return nextRecv()(socket, buffer, length, flags);
            if (entry->second.bytes == 0)
                return 0; // the library sees the end of the stream
            length = std::min(length, entry->second.bytes);
            id = entry->second.id;
        }
        const ssize_t got = nextRecv()(socket, buffer, length, flags);
        if (got > 0) {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto entry = m_left.find(socket);
            if (entry != m_left.end() && entry->second.id == id)
                entry->second.bytes -= std::min(entry->second.bytes, size_t(got));
        }
        return got;
    }

private:
    struct Left
    {
        unsigned long long id;
        std::size_t bytes;
    };
    std::mutex m_lock;
    std::unordered_map<int, Left> m_left;
    std::atomic<std::size_t> m_count{0};
};

ReadAllowances &allowances()
{
    static ReadAllowances table;
    return table;
}

class DeadlineQueue;

struct Serving
{
    DeadlineQueue *queue = nullptr;
    int socket = -1;
    unsigned long long id = 0;
};
thread_local Serving t_serving;

// What the gate learnt from a request's head.
struct Head
{
    std::size_t length = 0;
    int refusal = 0;
    bool chunked = false;
    std::size_t contentLength = 0;
};

bool equalNoCase(const char *a, std::size_t aLength, const char *b)
{
    const std::size_t bLength = std::strlen(b);
    if (aLength != bLength)
        return false;
    for (std::size_t i = 0; i < aLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string trimmed(const char *from, const char *to)
{
    while (from < to && (*from == ' ' || *from == '\t'))
        ++from;
    while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
        --to;
    return std::string(from, to);
}

// The head of "length" bytes (ending in an empty line) against the limits.
Head readHead(const char *data, std::size_t length, std::size_t bodyLimit)
{
    Head head;
    head.length = length;
    const char *end = data + length - 2;
    const char *line = data;
    const char *lineEnd = static_cast<const char *>(memmem(line, std::size_t(end - line), "\r\n", 2));
    // "METHOD target HTTP/1.x"
    const char *space = static_cast<const char *>(std::memchr(line, ' ', std::size_t(lineEnd - line)));
    if (!space || space == line || !memmem(space, std::size_t(lineEnd - space), " HTTP/1.", 8)) {
        head.refusal = 400;
        return head;
    }
    bool haveLength = false;
    for (line = lineEnd + 2; line < end; line = lineEnd + 2) {
        lineEnd = static_cast<const char *>(memmem(line, std::size_t(end + 2 - line), "\r\n", 2));
        const char *colon = static_cast<const char *>(std::memchr(line, ':', std::size_t(lineEnd - line)));
        if (!colon) {
            head.refusal = 400;
            return head;
        }
        const std::size_t nameLength = std::size_t(colon - line);
        const std::string value = trimmed(colon + 1, lineEnd);
        if (equalNoCase(line, nameLength, "content-length")) {
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) {
                head.refusal = 400;
                return head;
            }
            const std::size_t declared = std::strtoull(value.c_str(), nullptr, 10);
            if (haveLength && declared != head.contentLength) {
                head.refusal = 400;
                return head;
            }
            haveLength = true;
            head.contentLength = declared;
        } else if (equalNoCase(line, nameLength, "transfer-encoding")) {
            if (!equalNoCase(value.data(), value.size(), "chunked")) {
                head.refusal = 501;
                return head;
            }
            head.chunked = true;
        } else if (equalNoCase(line, nameLength, "content-encoding")) {
            // A compressed body could unpack to any size.
            if (!equalNoCase(value.data(), value.size(), "identity")) {
                head.refusal = 415;
                return head;
            }
        }
    }
    if (head.chunked && haveLength)
        head.refusal = 400;
    else if (head.contentLength > bodyLimit)
        head.refusal = 413;
    return head;
}

const char *reason(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Service Unavailable";
    }
}

// The worker pools behind the gate. A request is shut when it overruns the
// deadline; shutting the socket wakes the worker blocked on it.
class DeadlineQueue : public httplib::TaskQueue
{
public:
    explicit DeadlineQueue(const RequestDeadline::Limits &limits)
        : m_limits(limits)
        , m_budget(limits.bodyBudget ? limits.bodyBudget : limits.bodyLimit)
        , m_pool(size_t(std::max(1, limits.workers)))
        , m_bodyPool(size_t(std::max(1, limits.bodyWorkers)))
        , m_epoll(epoll_create1(EPOLL_CLOEXEC))
        , m_wakeGate(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , m_watch([this] { watch(); })
    {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = m_wakeGate;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeGate, &event);
        m_gate = std::thread([this] { gate(); });
    }

    void enqueue(std::function<void()> task) override
    {
        const int socket = t_accepted;
        t_accepted = -1;
        if (socket < 0)
            return m_pool.enqueue(std::move(task));
        {
            std::lock_guard<std::mutex> lock(m_incomingLock);
            m_incoming.push_back(Waiting{socket, std::move(task), Clock::now() + m_limits.headDeadline});
        }
        const uint64_t one = 1;
        (void)!write(m_wakeGate, &one, sizeof one);
    }

    void shutdown() override
    {
        m_gateStopping = true;
        const uint64_t one = 1;
        (void)!write(m_wakeGate, &one, sizeof one);
        m_gate.join();
        m_pool.shutdown();
        m_bodyPool.shutdown();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_watch.join();
        close(m_epoll);
        close(m_wakeGate);
    }

    void restart(int socket, unsigned long long id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto entry = m_due.find(socket);
        if (entry != m_due.end() && entry->second.id == id)
            entry->second.at = Clock::now() + m_limits.deadline;
    }

private:
    struct Waiting
    {
        int socket;
        std::function<void()> task;
        Clock::time_point until;
    };
    struct Lingering
    {
        Clock::time_point until;
        std::size_t discarded;
    };
    struct Due
    {
        unsigned long long id;
        Clock::time_point at;
    };

    // --- the gate: one thread, every waiting connection in one epoll set ---

    void gate()
    {
        std::vector<char> peeked(m_limits.headLimit + kSmallBody + 1);
        epoll_event events[256];
        while (!m_gateStopping) {
            const int count = epoll_wait(m_epoll, events, 256, int(msUntilNextExpiry()));
            for (int i = 0; i < count; ++i) {
                const int socket = events[i].data.fd;
                if (socket == m_wakeGate) {
                    uint64_t value;
                    (void)!read(m_wakeGate, &value, sizeof value);
                    takeIncoming();
                } else if (m_lingering.count(socket)) {
                    discard(socket);
                } else {
                    inspect(socket, peeked);
                }
            }
            expire();
        }
        for (auto &entry : m_waiting)
            close(entry.first);
        for (auto &entry : m_lingering)
            close(entry.first);
        m_waiting.clear();
        m_lingering.clear();
        std::lock_guard<std::mutex> lock(m_incomingLock);
        for (Waiting &waiting : m_incoming)
            close(waiting.socket);
        m_incoming.clear();
    }

    long long msUntilNextExpiry() const
    {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::seconds(1);
        for (const auto &entry : m_waiting)
            next = std::min(next, entry.second.until);
        for (const auto &entry : m_lingering)
            next = std::min(next, entry.second.until);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        return std::max<long long>(ms, 0);
    }

    void takeIncoming()
    {
        std::vector<Waiting> incoming;
        {
            std::lock_guard<std::mutex> lock(m_incomingLock);
            incoming.swap(m_incoming);
        }
        for (Waiting &waiting : incoming) {
            const int socket = waiting.socket;
            if (m_waiting.size() + m_lingering.size() >= kMaxWaiting) {
                close(socket);
                continue;
            }
            // Room for a head and a small body, so the gate can see them whole.
            const int receiveBuffer = int(2 * (m_limits.headLimit + kSmallBody));
            setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            m_waiting.emplace(socket, std::move(waiting));
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
            event.data.fd = socket;
            if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) != 0)
                drop(socket);
        }
    }

    void drop(int socket)
    {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        m_waiting.erase(socket);
        m_lingering.erase(socket);
        close(socket);
    }

    // Answers with the status, closes the sending side and throws away what
    // still comes for a moment: closing with unread bytes would reset the
    // connection before the client reads the answer.
    void refuse(int socket, int status)
    {
        char answer[256];
        const int length = std::snprintf(answer, sizeof answer,
                                         "HTTP/1.1 %d %s\r\nConnection: close\r\nContent-Length: 0\r\n%s\r\n", status,
                                         reason(status), status == 503 ? "Retry-After: 1\r\n" : "");
        send(socket, answer, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(socket, SHUT_WR);
        m_waiting.erase(socket);
        m_lingering[socket] = Lingering{Clock::now() + kLinger, 0};
        discard(socket);
    }

    void discard(int socket)
    {
        static char sink[64 * 1024];
        Lingering &lingering = m_lingering[socket];
        for (;;) {
            const ssize_t got = nextRecv()(socket, sink, sizeof sink, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0 || (lingering.discarded += size_t(got)) > kLingerBytes)
                return drop(socket);
        }
    }

    void inspect(int socket, std::vector<char> &peeked)
    {
        const auto entry = m_waiting.find(socket);
        if (entry == m_waiting.end())
            return;
        const ssize_t got = nextRecv()(socket, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0)
            return drop(socket);
        const std::size_t have = std::size_t(got);
        const void *blank = memmem(peeked.data(), std::min(have, m_limits.headLimit), "\r\n\r\n", 4);
        if (!blank) {
            if (have >= m_limits.headLimit)
                refuse(socket, 431);
            return;
        }
        const std::size_t headLength = std::size_t(static_cast<const char *>(blank) - peeked.data()) + 4;
        const Head head = readHead(peeked.data(), headLength, m_limits.bodyLimit);
        if (head.refusal)
            return refuse(socket, head.refusal);
        const bool small = !head.chunked && head.contentLength <= kSmallBody;
        if (small && have < headLength + head.contentLength)
            return; // the rest of a small body is still on its way
        const std::size_t body = head.chunked ? m_limits.bodyLimit : head.contentLength;
        if (!reserve(body))
            return refuse(socket, 503);
        std::function<void()> task = std::move(entry->second.task);
        m_waiting.erase(entry);
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        const std::size_t allowance = headLength + body + (head.chunked ? kChunkFraming : 0);
        serve(small ? m_pool : m_bodyPool, socket, std::move(task), allowance, body);
    }

    void expire()
    {
        const Clock::time_point now = Clock::now();
        std::vector<int> late;
        for (const auto &entry : m_waiting) {
            if (entry.second.until <= now)
                late.push_back(entry.first);
        }
        for (int socket : late)
            refuse(socket, 408);
        late.clear();
        for (const auto &entry : m_lingering) {
            if (entry.second.until <= now)
                late.push_back(entry.first);
        }
        for (int socket : late)
            drop(socket);
    }

    bool reserve(std::size_t bytes)
    {
        std::size_t used = m_bodies.load();
        do {
            if (bytes > m_budget - std::min(used, m_budget))
                return false;
        } while (!m_bodies.compare_exchange_weak(used, used + bytes));
        return true;
    }

    // --- the workers ---

    void serve(httplib::ThreadPool &pool, int socket, std::function<void()> task, std::size_t allowance,
               std::size_t body)
    {
        const unsigned long long id = arm(socket);
        allowances().set(socket, id, allowance);
        pool.enqueue([this, socket, id, body, task = std::move(task)] {
            t_serving = Serving{this, socket, id};
            task();
            t_serving = Serving();
            allowances().clear(socket, id);
            disarm(socket, id);
            m_bodies -= body;
            // What a large body's request took goes back to the system, not into a thread's arena.
            if (body > kSmallBody)
                malloc_trim(0);
        });
    }

    unsigned long long arm(int socket)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const unsigned long long id = ++m_lastId;
        m_due[socket] = Due{id, Clock::now() + m_limits.deadline};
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

    const RequestDeadline::Limits m_limits;
    const std::size_t m_budget;
    std::atomic<std::size_t> m_bodies{0};
    httplib::ThreadPool m_pool;
    httplib::ThreadPool m_bodyPool;

    const int m_epoll;
    const int m_wakeGate;
    std::atomic<bool> m_gateStopping{false};
    std::mutex m_incomingLock;
    std::vector<Waiting> m_incoming;
    // Owned by the gate thread alone.
    std::map<int, Waiting> m_waiting;
    std::map<int, Lingering> m_lingering;
    std::thread m_gate;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<int, Due> m_due;
    unsigned long long m_lastId = 0;
    bool m_stopping = false;
    std::thread m_watch;
};

// Idle and slow clients wait in the gate, not in the listen queue: as many
// open files as the system grants.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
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

// The library listens with a backlog of 5: a burst of clients would be
// turned away before the gate could see them.
extern "C" int listen(int socket, int backlog)
{
    using Listen = int (*)(int, int);
    static const Listen next = reinterpret_cast<Listen>(dlsym(RTLD_NEXT, "listen"));
    return next(socket, std::max(backlog, SOMAXCONN));
}

// Every read of the library goes through the allowance of its socket.
extern "C" ssize_t recv(int socket, void *buffer, size_t length, int flags)
{
    return allowances().receive(socket, buffer, length, flags);
}

void RequestDeadline::install(httplib::Server &server, const Limits &limits)
{
    raiseOpenFileLimit();
    // Large buffers are mapped and unmapped on their own (a fixed threshold stops glibc from raising
    // it after the first large free), and few arenas: memory freed after an attack is given back
    // instead of staying with dozens of worker threads.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 4);
    server.new_task_queue = [limits] { return new DeadlineQueue(limits); };
    server.set_payload_max_length(limits.bodyLimit);
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(std::chrono::seconds(5));
    server.set_write_timeout(std::chrono::seconds(5));
}

void RequestDeadline::requestDone()
{
    if (t_serving.queue)
        t_serving.queue->restart(t_serving.socket, t_serving.id);
}
